#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "formats/file_istream.h"
#include "formats/file_ostream.h"
#include "formats/mem_ostream.h"
#include "formats/ptr_istream.h"

// The area table at the start of a Kestrano slice file: mark, version word,
// area count and the absolute address of every section. Each file version
// has its own subclass with its own layout and set of areas.
class QfsArea
{
public:
    struct mark_addr_bytesize_t
    {
        uint32_t addr = 0;
        uint32_t bytesize = 0;
    };

    enum Area { Header, Software, Prev, Coltab, LayersPara, ExtraPara, LayersImage, Machine, Model, AreaCount };

    static const char* areaKey(Area area);

    virtual ~QfsArea();

    uint32_t get_header_addr() const { return address(Header); }
    uint32_t get_header_next_addr() const { return nextAddress(Header); }
    uint32_t get_prev_addr() const { return address(Prev); }
    uint32_t get_prev_next_addr() const { return nextAddress(Prev); }
    uint32_t get_layerspara_addr() const { return address(LayersPara); }
    uint32_t get_layerspara_next_addr() const { return nextAddress(LayersPara); }
    uint32_t get_layersimage_addr() const { return address(LayersImage); }
    uint32_t get_layersimage_next_addr() const { return nextAddress(LayersImage); }
    uint32_t get_layerimage_coltab_addr() const { return address(Coltab); }
    uint32_t get_layerimage_coltab_next_addr() const { return nextAddress(Coltab); }
    uint32_t get_layers_extraparas_addr() const { return address(ExtraPara); }
    uint32_t get_layers_extraparas_next_addr() const { return nextAddress(ExtraPara); }
    uint32_t get_machine_addr() const { return address(Machine); }
    uint32_t get_machine_next_addr() const { return nextAddress(Machine); }
    uint32_t get_software_addr() const { return address(Software); }
    uint32_t get_software_next_addr() const { return nextAddress(Software); }
    uint32_t get_model_addr() const { return address(Model); }
    uint32_t get_model_next_addr() const { return nextAddress(Model); }

    // Stores the version's area count in the table and returns it.
    virtual uint32_t verAreaNum() = 0;
    // Bytes of the table in the file.
    virtual uint32_t verByteSize() const = 0;

    void set_header_addr(uint32_t addr, uint32_t bytesize) { setAddress(Header, addr, bytesize); }
    void set_prev_addr(uint32_t addr, uint32_t bytesize) { setAddress(Prev, addr, bytesize); }
    void set_layerimage_coltab_addr(uint32_t addr, uint32_t bytesize) { setAddress(Coltab, addr, bytesize); }
    void set_layerspara_addr(uint32_t addr, uint32_t bytesize) { setAddress(LayersPara, addr, bytesize); }
    void set_layers_extraparas_addr(uint32_t addr, uint32_t bytesize) { setAddress(ExtraPara, addr, bytesize); }
    void set_machine_addr(uint32_t addr, uint32_t bytesize) { setAddress(Machine, addr, bytesize); }
    void set_layersimage_addr(uint32_t addr, uint32_t bytesize) { setAddress(LayersImage, addr, bytesize); }
    void set_software_addr(uint32_t addr, uint32_t bytesize) { setAddress(Software, addr, bytesize); }
    void set_model_addr(uint32_t addr, uint32_t bytesize) { setAddress(Model, addr, bytesize); }

    // Whether the version has the area at all.
    virtual bool hasArea(Area area) const = 0;

    // Read or write the table at the stream's position; false when the bytes
    // ran out.
    [[nodiscard]] virtual bool streamIn(simple::file_istream<true>& in);
    [[nodiscard]] virtual bool streamIn(simple::ptr_istream<true>& in);
    [[nodiscard]] virtual bool streamOut(simple::file_ostream<true>& out);
    [[nodiscard]] virtual bool streamOut(simple::mem_ostream<true>& out);

    char mark[12] = {};
    uint32_t version = 0;
    uint32_t area_count = 0;
    std::map<std::string, mark_addr_bytesize_t> recorded;

protected:
    // The areas whose addresses follow the area count, in file order.
    virtual const std::vector<Area>& tableSlots() const = 0;

private:
    uint32_t address(Area area) const;
    uint32_t nextAddress(Area area) const;
    void setAddress(Area area, uint32_t addr, uint32_t bytesize);

    template <typename In>
    bool readFrom(In& in);
    template <typename Out>
    void writeTo(Out& out);

    uint32_t addr_[AreaCount] = {};
};
