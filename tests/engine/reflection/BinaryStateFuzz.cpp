// Fuzz target of the binary state stream reader: any bytes load as a stream
// or as none, and restoring records with nested chunks, arrays and strings
// never reads outside the data block; nothing crashes.
#include "engine/reflection/BinaryStateSerializer.h"
#include "tests/engine/reflection/StateStreamSupport.h"

#include <cstdint>
#include <cstring>

using namespace BinarySerialization;

namespace
{
// Reads as a skeleton reads: chunks in chunks, arrays, strings, values.
struct SSkeleton
{
    void DeserializeState(const CDeserializationBuffer& buffer)
    {
        for (int chunk = 0; chunk < 3 && buffer.GetChunk(); ++chunk)
        {
            TDynArray<float> weights;
            TDynArray<int> values;
            String name;
            uint32_t checksum = 0;
            buffer.GetArray(weights);
            buffer.Get(name);
            if (buffer.GetChunk())
            {
                buffer.GetArray(values);
                buffer.Get(checksum);
                buffer.CloseGetChunk();
            }
            buffer.CloseGetChunk();
        }
    }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CBytesReader reader(data, size);
    CBinaryDeserializer deserializer;
    deserializer.Load(reader);
    SSkeleton skeleton;
    for (unsigned id = 0; id < 8; ++id)
        deserializer.DeserializeState(id, &skeleton);
    return 0;
}
