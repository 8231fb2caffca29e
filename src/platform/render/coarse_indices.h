#pragma once
// A coarse stand-in for a dense mesh: the same vertices, fewer triangles. The software
// rasteriser's cost of a mesh grows with its triangles, and the smooth, subdivided models have
// several times more than a shape a few texels of the sun's depth map across, or a few dozen
// pixels on screen, can show. Drawn in the depth map and for meshes small on screen.

#include <cstdint>
#include <vector>

namespace Quorvel::Platform {

class Mesh;

// Cells along each axis of the mesh's bounds: a silhouette moves by at most about one cell,
// an eighth of the mesh's size on that axis.
constexpr int kCoarseCellsPerAxis = 8;

// Triangles over the mesh's own vertices: every vertex of a cell stands in for the cell's
// others (the one nearest the cell's centre), and triangles left with fewer than three
// corners go. Empty when that would not save at least a third of the triangles, so the mesh
// is drawn as it is.
std::vector<std::uint32_t> CoarseIndices(const Mesh& mesh, int cellsPerAxis = kCoarseCellsPerAxis);

}  // namespace Quorvel::Platform
