#pragma once
// Identifies a node to the delete and compare operations independently of the
// node object: the owning instance's main pick id, a type name and a name.

#include <cstdint>
#include <memory>
#include <string>

class tool_node_info
{
public:
    int32_t main_id = -1;
    std::string type_name;
    std::string name;

    virtual ~tool_node_info() = default;
    virtual std::shared_ptr<tool_node_info> clone();
    // Equal main id and type name; with partial, also our name must contain
    // the other's.
    virtual bool compare(std::shared_ptr<tool_node_info> other, bool partial) const;
    virtual void set_structid(int, int) {}
    virtual void set_trunk_idpair(int, int) {}
    virtual const float* get_matrix_4x4() const { return nullptr; }
    virtual void reset_matrix_4x4() {}
    virtual void set_matrix_4x4(float*) {}
};
