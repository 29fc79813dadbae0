/*
 * Gives the alignments and the font their named defaults, replacing the empty strings of the
 * member initialisers.
 */
#include "engine/vuriviru/VuriviruSettings.h"

#include "game/GlobalNames.h"

SVuriviruSettings::SVuriviruSettings()
    : base_position_vertical(GVuriviruAlignMiddle)
    , base_position_horizontal(GVuriviruAlignCenter)
    , text_font(StringGeneric)
    , anchor_vertical(GVuriviruAlignMiddle)
    , anchor_horizontal(GVuriviruAlignCenter)
{
}
