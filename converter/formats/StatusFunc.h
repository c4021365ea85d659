#pragma once
// Progress sink of the mesh readers, writers and the scene graph.

#include <cstdint>
#include <memory>
#include <string>

class StatusFunc {
public:
    struct Msg {
        uint32_t id = 0;
        std::string text;

        Msg() = default;
        explicit Msg(std::string text);
        static uint32_t id_of(const std::string& text);
    };

    // Counters a caller sets when a writer continues a stream that already
    // holds facets (STL) or vertices (OBJ); writers only read them.
    struct Data {
        virtual ~Data() = default;
        uint32_t stl_facet_base = 0;
        uint32_t obj_vertex_base = 0;
    };

    Msg msg;
    std::shared_ptr<Data> data = std::make_shared<Data>();

    virtual ~StatusFunc() = default;
    virtual void max_progress_steps(int steps) = 0;
    virtual void curr_progress_step(int step) = 0;
    virtual void call_progress(int percent, const Msg& msg) = 0;
};
