#pragma once
// The dump of the 8-bit string table, a debugging aid that nothing calls: the
// String class's DumpAll, kept beside the log because it logs and the string
// table stands below the log.

// Writes every interned text, one per line, bucket by bucket and in key order
// within a bucket, to "<program folder>_dump_strings.txt", and creates
// "<program folder>_dump_strings_persitent.txt" empty; both replace older
// files. Logs "dumping strings..." before and "dumping strings...DONE" after.
void StringDumpAll();
