#pragma once
// Records of the little-endian lumora slice file, with the order in which
// their fields lie in the file. Offsets are absolute.

#include <cstdint>
#include <vector>

// The head at offset 0: 112 bytes from version 2 on, 108 before.
struct LumoraFileHead {
    uint32_t magic = 0;
    uint32_t version = 0;
    float print_xsize = 0;  // mm
    float print_ysize = 0;
    float print_zsize = 0;
    uint32_t reserved_20 = 0, reserved_24 = 0, reserved_28 = 0;
    float layer_height = 0;
    float exposure_time = 0;
    float bott_exposure_time = 0;
    float off_time = 0;
    uint32_t bott_layers = 0;
    uint32_t res_x = 0;
    uint32_t res_y = 0;
    uint32_t preview1_offset = 0;
    uint32_t tables_offset = 0;
    uint32_t layer_count = 0;
    uint32_t preview2_offset = 0;
    uint32_t print_time = 0;  // s
    uint32_t mode_word = 0;
    uint32_t paras_offset = 0;
    uint32_t paras_size = 0;
    uint32_t anti_count = 0;
    uint16_t level_word_a = 0, level_word_b = 0;
    uint32_t reserved_100 = 0, reserved_104 = 0;
    uint32_t reserved_108 = 0;  // only from version 2 on

    static constexpr uint32_t kMagic = 0x12FD0019;
    static constexpr uint32_t kSize = 112;

    // Calls f on every field in file order; the last word only when the
    // version says it is there.
    template <class F>
    void visit(F&& f)
    {
        f(magic); f(version); f(print_xsize); f(print_ysize); f(print_zsize);
        f(reserved_20); f(reserved_24); f(reserved_28);
        f(layer_height); f(exposure_time); f(bott_exposure_time); f(off_time); f(bott_layers);
        f(res_x); f(res_y); f(preview1_offset); f(tables_offset); f(layer_count); f(preview2_offset);
        f(print_time); f(mode_word); f(paras_offset); f(paras_size); f(anti_count);
        f(level_word_a); f(level_word_b); f(reserved_100); f(reserved_104);
        if (version > 1) f(reserved_108);
    }
};

// 32 bytes before each preview's data.
struct LumoraPreviewHead {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t data_offset = 0;
    uint32_t data_size = 0;
    uint32_t reserved[4] = {};
    std::vector<unsigned char> data;

    static constexpr uint32_t kSize = 32;

    template <class F>
    void visit(F&& f)
    {
        f(width); f(height); f(data_offset); f(data_size);
        for (uint32_t& r : reserved) f(r);
    }
};

// The 60-byte print-parameter block; speeds in mm/min.
struct LumoraPrintParas {
    float first_height = 5.0f;
    float first_speed = 300.0f;
    float lift_height = 5.0f;
    float lift_speed = 300.0f;
    float retract_speed = 300.0f;
    float volume = 0;  // ml
    float weight = 0;
    float cost = 0;
    uint32_t reserved_32 = 0, reserved_36 = 0;
    uint32_t count_word = 3;
    uint32_t reserved[4] = {};

    static constexpr uint32_t kSize = 60;

    template <class F>
    void visit(F&& f)
    {
        f(first_height); f(first_speed); f(lift_height); f(lift_speed); f(retract_speed);
        f(volume); f(weight); f(cost); f(reserved_32); f(reserved_36); f(count_word);
        for (uint32_t& r : reserved) f(r);
    }
};

struct LumoraLayersDef {
    // One layer's record in one level's table: 36 bytes.
    struct LayerHeader {
        float z = 0;  // mm
        float exposure_time = 0;
        float off_time = 0;
        uint32_t data_offset = 0;
        uint32_t data_size = 0;
        uint32_t lit_count = 0;
        uint32_t reserved[3] = {};

        static constexpr uint32_t kSize = 36;

        template <class F>
        void visit(F&& f)
        {
            f(z); f(exposure_time); f(off_time); f(data_offset); f(data_size); f(lit_count);
            for (uint32_t& r : reserved) f(r);
        }
    };
};
