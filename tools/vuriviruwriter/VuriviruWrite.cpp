// vuriviruwrite <folder>: writes the sample Vuriviru trees under the folder
// (vuriviru/vx/hud/loading_menu.aix, sample_hud.aix, saving.aix, briefing.aix
// and floating.aix, the menu windows vuriviru/vx/menu/window_1x1.aix,
// window_3x2.aix and the artbook's window_3x2_artbook.aix, and the dialogs'
// window_3x1.aix).

#include "tools/vuriviruwriter/SampleVuriviru.h"

#include <clocale>
#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: vuriviruwrite <folder>\n");
        return 2;
    }
    std::setlocale(LC_CTYPE, "C.UTF-8");
    if (!WriteSampleVuriviru(String(argv[1])))
    {
        std::fprintf(stderr, "vuriviruwrite: cannot write the sample trees under %s\n", argv[1]);
        return 1;
    }
    return 0;
}
