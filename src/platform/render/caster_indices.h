#pragma once
// A coarse stand-in for a mesh in the sun's depth map: the same vertices, fewer triangles.
// The software rasteriser's shadow pass costs in proportion to the triangles it is given,
// and the smooth, subdivided models have several times more than a shadow a few texels
// across can show.

#include <cstdint>
#include <vector>

namespace Quorvel::Platform {

class Mesh;

// Cells along each axis of the mesh's bounds: a silhouette moves by at most about one cell,
// an eighth of the mesh's size on that axis.
constexpr int kCasterCellsPerAxis = 8;

// Triangles over the mesh's own vertices: every vertex of a cell stands in for the cell's
// others (the one nearest the cell's centre), and triangles left with fewer than three
// corners go. Empty when that would not save at least a third of the triangles, so the mesh
// is drawn as it is.
std::vector<std::uint32_t> CoarseCasterIndices(const Mesh& mesh,
                                               int cellsPerAxis = kCasterCellsPerAxis);

}  // namespace Quorvel::Platform
