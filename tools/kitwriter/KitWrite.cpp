// kitwrite: writes one of the kit writer's fixtures as a kit file.
//
//     kitwrite box|chain|breakable|ragdoll|prop|twobodies|floating|anims|skeleton|
//              humanoid|bigmesh|twobindings|index32|indexstrip|humanoid_idle|
//              humanoid_walk|humanoid_run|humanoid_turn|humanoid_turnright|
//              humanoid_chain|crate|
//              wall|door|platform|animated|cutscene_rig|cutscene_fadein|
//              camera|camera_idle|camera_shake_blast|camera_shake_rumble|
//              camera_roll_left|camera_roll_right|camera_bob|flamejet <path>
//
// Writes the file at path as it is given (data names kit files ".hkt"); the
// fixtures are those of tools/kitwriter/KitWriter.h.
//
// Exit status: 0 when the file was written; 1 when it could not be written
// (message on standard error); 2 for a bad command line.

#include "tools/kitwriter/KitWriter.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    std::string names;
    for (const std::string& name : KitWriter::FixtureNames())
        names += (names.empty() ? "" : "|") + name;
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: kitwrite %s <path>\n", names.c_str());
        return 2;
    }
    hkResource* fixture = KitWriter::MakeFixture(argv[1]);
    if (!fixture)
    {
        std::fprintf(stderr, "kitwrite: expected %s, not \"%s\"\n", names.c_str(), argv[1]);
        return 2;
    }
    const bool written = KitWriter::WriteKitFile(*fixture->getContents<hkRootLevelContainer>(), argv[2]);
    fixture->removeReference();
    if (!written)
    {
        std::fprintf(stderr, "kitwrite: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
