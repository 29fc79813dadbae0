#pragma once
// SVuriviruSettings: the settings of a Vuriviru node that its .aix file holds,
// named after their attributes, with their defaults. Nodes copy and compare
// them as a whole (floats exactly, strings by their interned text); curves,
// children and run-time state are the node's own.

#include "core/base/String.h"
#include "core/base/UniString.h"
#include "core/math/Vector.h"

#include <cstdint>

struct SVuriviruSettings
{
    // Default of specular_power.
    static constexpr float SPECULAR_POWER_DEFALUT = 10.0f;

    SVuriviruSettings();

    bool operator==(const SVuriviruSettings&) const = default;

    Vec2 base_size{1.0f, 1.0f};
    Vec2 size_margin{0.0f, 0.0f};
    int32_t size_margin_type = 0;
    int32_t base_size_type = 0;
    int32_t base_position_type = 0;
    String base_position_vertical = StringEmpty;   // "top", "middle" (default), "bottom"
    String base_position_horizontal = StringEmpty; // "left", "center" (default), "right"
    bool keep_inside_viewport = false;
    Vec2 inside_viewport_margin{0.0f, 0.0f};
    bool rotation_use_speed = false;
    bool rotation_relative_to_anchor = true;
    bool scale_two_dimensions = false;
    float intensity_power = 1.0f;
    uint32_t colors[2] = {0xFFFFFFFFu, 0xFFFFFFFFu}; // "color[0]" and "color[1]": start and end colour
    bool color_from_parent = false;
    float refr_scale = 0.0f;
    float refr_weight = 0.0f;
    float specular_intensity = 0.0f;
    float specular_power = SPECULAR_POWER_DEFALUT;
    String sprite = StringEmpty;
    String sprite_mask = StringEmpty;
    String sprite_refr = StringEmpty;
    String sprite_normal = StringEmpty;
    String sprite_keep_aspect = StringEmpty;
    String sprite_random_pool_type = StringEmpty;
    int32_t sprite_random_pool = 0;
    bool sprite_random_repeat = false;
    bool sprite_random_diff = false;
    bool sprite_from_parent = false;
    bool sprite_uv_from_parent = false;
    bool sprite_outline_enabled = false;
    UniString text = UniStringEmpty;
    String text_font = StringEmpty; // "generic" by default
    float text_font_auto_scale = 0.0f;
    int32_t text_font_auto_scale_type = 3;
    int32_t text_font_auto_scale_min = 0;
    int32_t text_font_auto_scale_max = 0;
    int32_t text_max_lines = -1;
    float text_lines_gap_mult = 1.0f;
    bool text_small_br = false;
    int32_t text_align = 0;
    bool text_auto_split = false;
    bool text_from_parent = false;
    bool text_border = false;
    String video_filename = StringEmpty;
    String external_vuriviru = StringEmpty;
    String external_vuriviru_force_start = StringEmpty;
    int32_t external_vuriviru_random_pool = 0;
    bool external_vuriviru_random_repeat = false;
    String anchor_vertical = StringEmpty;   // as base_position_vertical
    String anchor_horizontal = StringEmpty; // as base_position_horizontal
    String atlas = StringEmpty;
    String sprite_base_mask = StringEmpty;
    bool clip_to_viewport = false;
    bool clip_to_parent = false;
    bool fit_to_parent = false;
    bool clip_children = false;
    bool alpha_absolute = false;
    bool alpha_test_enabled = false;
    int32_t order = -1; // index in the parent's draw order when attached
    float depth = 0.0f;
    bool depth_border = false;
    int32_t uv_mask = 0;
    bool link_uv_right_bottom_to_left_top = false;
    Vec2 link_uv_right_bottom_to_left_top_factor{0.0f, 0.0f};
    bool link_uv_right_bottom_to_size = false;
    float link_uv_right_bottom_to_size_factor = 1.0f;
    bool timeline_reversedp = false;
    bool timeline_loop = false;
    bool timeline_loop_start_random = false;
    bool timeline_loop_start_random_every = false;
    Vec2 timeline_loop_start_random_pos{0.0f, -1.0f};
    bool random_child_visible = false;
    bool enable_postprocess = false;
    float distortion_amplitude = 0.0f;
    float distortion_animation_speed = 1.0f;
    float distortion_frequency = 1.0f;
    String sound0 = StringEmpty;
    String sound1 = StringEmpty;
    float sound0_delta = 0.0f;
    float sound1_delta = -1.0f;
    uint32_t desaturation_color = 0xFFFFFFFFu;
    // Last, beside the node's own run-time state: every drawing's walk
    // reads them of each node.
    bool sprite_render = true;
    bool visible = true;
    float timeline_start = 0.0f;
    float timeline_length = 10.0f;
    int32_t timeline_loops_repeat = 0;
    uint32_t timeline_keep_final_visible = 0; // 0 or 1
    bool timeline_visible_before_start = false;
};
