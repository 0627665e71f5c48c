/*
 * Sets a text's anchor by name; an unknown name throws before the assignment, so the old anchor
 * stays.
 */
#include "engine/media/text_mesh.hpp"

namespace lp {

void TextMesh::set_anchor_name(std::string name) { anchor = text_alignment_or_throw(name, "an anchor"); }

}  // namespace lp
