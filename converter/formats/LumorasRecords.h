#pragma once
// Records of the big-endian lumoras slice file. Its sections follow one
// another without offsets.

#include <cstdint>
#include <vector>

// Behind the length-prefixed tag, which is read and written apart.
struct LumorasFileHead {
    double pixel_size = 0;  // micrometres
    double layer_height = 0;
    double exposure_time = 0;
    double off_time = 0;
    double bott_exposure_time = 0;
    uint32_t bott_layers = 0;
    double lift_height = 0;
    double lift_speed = 0;  // mm/s
    double retract_speed = 0;
    double volume = 0;  // ml

    template <class F>
    void visit(F&& f)
    {
        f(pixel_size); f(layer_height); f(exposure_time); f(off_time); f(bott_exposure_time);
        f(bott_layers); f(lift_height); f(lift_speed); f(retract_speed); f(volume);
    }
};

// 16 bytes before the preview's raw pixel words.
struct LumorasPreviewHead {
    uint32_t width = 0;
    uint32_t word_42 = 0;
    uint32_t height = 0;
    uint32_t word_10 = 0;

    static constexpr uint32_t kSize = 16;

    template <class F>
    void visit(F&& f)
    {
        f(width); f(word_42); f(height); f(word_10);
    }
};

struct LumorasLayersDef {
    // The 24-byte record before each layer's image, and where it was found.
    struct LayerHeader {
        uint32_t record_offset = 0;
        uint32_t record_size = 0;
        uint32_t lit_count = 0;
        uint32_t lit_count_found = 0;
        uint32_t word_2 = 0;
        uint32_t word_3 = 0;
        uint32_t res_x = 0;
        uint32_t res_y = 0;
        uint32_t data_offset = 0;
        uint32_t bits = 0;  // image length in bits

        static constexpr uint32_t kSize = 24;

        template <class F>
        void visit(F&& f)
        {
            f(lit_count_found); f(word_2); f(word_3); f(res_x); f(res_y); f(bits);
        }
    };
};
