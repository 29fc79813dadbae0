#pragma once
// The video player's play request as it travels through the renderer's
// pre-draw pipe (EPDC_VideoPlay, after the instance id): written and read
// field by field at fixed widths, never copied whole, so the 548 bytes do
// not depend on the record's padding.

class CPipe;
struct SVideoOptionsPlay;

namespace VideoOptionsPlayPipe
{
// Writes exactly SVideoOptionsPlay::PipeSize bytes.
void Write(CPipe& pipe, const SVideoOptionsPlay& options);
// Takes exactly SVideoOptionsPlay::PipeSize bytes over options; the two
// texts always end with their terminator.
void Read(CPipe& pipe, SVideoOptionsPlay& options);
} // namespace VideoOptionsPlayPipe
