/*
 * Makes triangle meshes in two ways: by computing the built-in shapes and by reading OBJ text. The
 * shapes go through Builder, which gathers vertices, settles the winding of each triangle and
 * hands its arrays to the Mesh constructor. ParseObj fills arrays of its own and keeps the winding
 * of the file. Both ways end in the same constructor, which evens out the array lengths and
 * measures the bounds. Primitive hands out shared shapes, while Sphere and Cylinder build a new
 * mesh on every call.
 */
#include "platform/render/Mesh.h"

#include "core/Mathf.h"
#include "core/NumberText.h"
#include "platform/content/Content.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <tuple>

namespace {

// Given no folder prefix, so an asset path carries its own, as in "meshes/arm".
AssetRegistration<Mesh> registration;

constexpr int ROUND_SEGMENTS = 24;
constexpr int SPHERE_RINGS = 16;

// Collects a primitive; each triangle is turned to face the way its vertex normals point, so
// the winding rule holds without working out every strip by hand.
struct Builder {
    // The first three arrays grow together in Vertex, so one index addresses a position, its
    // normal and its texture coordinate.
    std::vector<Vector3> positions;
    std::vector<Vector3> normals;
    std::vector<Vector2> uvs;
    std::vector<uint32_t> indices;

    // Returns the index of the new vertex, which callers pass to Triangle or Quad or work out from
    // the order of their calls.
    uint32_t Vertex(Vector3 p, Vector3 n, Vector2 uv) {
        positions.push_back(p);
        normals.push_back(n);
        uvs.push_back(uv);
        return static_cast<uint32_t>(positions.size() - 1);
    }
    // Reads positions and normals by index, so all three vertices must have been added before.
    void Triangle(uint32_t a, uint32_t b, uint32_t c) {
        Vector3 cross = Vector3::Cross(positions[b] - positions[a], positions[c] - positions[a]);
        // The cross product is twice the triangle's area, so this drops areas below about 5e-8.
        // Such a triangle has no dependable direction to compare with the normals.
        if (cross.sqrMagnitude() < 1e-14f) {
            return; // collapsed at a pole
        }
        // Only the sign of the dot product matters, so the sum need not be averaged. For (0,0,0),
        // (1,0,0), (0,1,0) the cross product is (0,0,1); with normals facing -Z the dot is -3, and
        // b and c change places.
        Vector3 n = normals[a] + normals[b] + normals[c];
        if (Vector3::Dot(cross, n) < 0.0f) {
            std::swap(b, c);
        }
        indices.insert(indices.end(), {a, b, c});
    }
    // Cuts along the diagonal from a to c, so the corners must follow the outline in order. Either
    // direction will do, since Triangle turns each half.
    void Quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
        Triangle(a, b, c);
        Triangle(a, c, d);
    }
    // Moves the arrays out, so call it once, after the last vertex and triangle.
    std::shared_ptr<const Mesh> Make(std::string name) {
        return std::make_shared<const Mesh>(std::move(name), std::move(positions), std::move(normals),
                                            std::move(uvs), std::move(indices));
    }
};

// Each face gets four vertices of its own, 24 in all, because a corner shared between faces could
// hold only one normal and the edges would shade as if rounded.
std::shared_ptr<const Mesh> MakeCube() {
    Builder b;
    // Each row is a face normal followed by the two axes that span the face, ordered so that their
    // cross product is the normal.
    const Vector3 faces[6][3] = {
        {Vector3::right, Vector3::up, Vector3::forward}, {Vector3::left, Vector3::forward, Vector3::up},
        {Vector3::up, Vector3::forward, Vector3::right}, {Vector3::down, Vector3::right, Vector3::forward},
        {Vector3::forward, Vector3::right, Vector3::up}, {Vector3::back, Vector3::up, Vector3::right},
    };
    for (const auto& face : faces) {
        // Halving the axes gives a cube of side 1 about the origin; the first corner of the first
        // face is (0.5, -0.5, -0.5).
        Vector3 n = face[0], u = face[1] * 0.5f, v = face[2] * 0.5f, c = face[0] * 0.5f;
        uint32_t p0 = b.Vertex(c - u - v, n, {0, 0});
        uint32_t p1 = b.Vertex(c + u - v, n, {1, 0});
        uint32_t p2 = b.Vertex(c + u + v, n, {1, 1});
        uint32_t p3 = b.Vertex(c - u + v, n, {0, 1});
        b.Quad(p0, p1, p2, p3);
    }
    return b.Make("Cube");
}

} // namespace

std::shared_ptr<const Mesh> Mesh::Cylinder(int segments) {
    // Fewer than three segments would enclose no volume.
    segments = std::max(segments, 3);
    Builder b;
    const uint32_t sideStart = 0;
    // Runs one column past the last segment: the final column repeats the first position but has u
    // = 1, so the texture does not run backwards across the seam.
    for (int s = 0; s <= segments; ++s) {
        float phi = 2.0f * Mathf::PI * static_cast<float>(s) / static_cast<float>(segments);
        Vector3 n{std::cos(phi), 0.0f, std::sin(phi)};
        float u = static_cast<float>(s) / static_cast<float>(segments);
        b.Vertex(n * 0.5f + Vector3::down, n, {u, 0});
        b.Vertex(n * 0.5f + Vector3::up, n, {u, 1});
    }
    for (uint32_t s = 0; s < static_cast<uint32_t>(segments); ++s) {
        // Each column adds its bottom vertex and then its top one, so column s starts at 2s. The
        // first quad is 0, 2, 3, 1.
        uint32_t a = sideStart + s * 2;
        b.Quad(a, a + 2, a + 3, a + 1);
    }
    // The caps have their own vertices with vertical normals, which keeps the rim a sharp edge
    // instead of blending it into the side.
    for (float y : {-1.0f, 1.0f}) {
        Vector3 n{0, y, 0};
        uint32_t centre = b.Vertex({0, y, 0}, n, {0.5f, 0.5f});
        uint32_t first = centre + 1;
        for (int s = 0; s < segments; ++s) {
            float phi = 2.0f * Mathf::PI * static_cast<float>(s) / static_cast<float>(segments);
            float c = std::cos(phi), sn = std::sin(phi);
            // Maps the disc into the texture square, centred on (0.5, 0.5). These coordinates
            // follow from position, so the rim needs no repeated seam vertex.
            b.Vertex({c * 0.5f, y, sn * 0.5f}, n, {0.5f + c * 0.5f, 0.5f + sn * 0.5f});
        }
        for (uint32_t s = 0; s < static_cast<uint32_t>(segments); ++s) {
            // The remainder closes the ring: with 24 segments, the last triangle joins rim vertex
            // 23 to rim vertex 0.
            b.Triangle(centre, first + s, first + (s + 1) % static_cast<uint32_t>(segments));
        }
    }
    return b.Make("Cylinder");
}

namespace {

// The corners run so that their cross product points to +Z while the normals face -Z, so Triangle
// flips both halves: 0, 1, 2 is stored as 0, 2, 1.
std::shared_ptr<const Mesh> MakeQuad() {
    Builder b;
    uint32_t p0 = b.Vertex({-0.5f, -0.5f, 0}, Vector3::back, {0, 0});
    uint32_t p1 = b.Vertex({0.5f, -0.5f, 0}, Vector3::back, {1, 0});
    uint32_t p2 = b.Vertex({0.5f, 0.5f, 0}, Vector3::back, {1, 1});
    uint32_t p3 = b.Vertex({-0.5f, 0.5f, 0}, Vector3::back, {0, 1});
    b.Quad(p0, p1, p2, p3);
    return b.Make("Quad");
}

// A grid of 11 x 11 vertices makes 10 x 10 cells, or 200 triangles. The texture spans the whole
// plane once and does not repeat per cell.
std::shared_ptr<const Mesh> MakePlane() {
    Builder b;
    constexpr int CELLS = 10;
    for (int z = 0; z <= CELLS; ++z) {
        for (int x = 0; x <= CELLS; ++x) {
            float u = static_cast<float>(x) / CELLS, v = static_cast<float>(z) / CELLS;
            b.Vertex({u * 10.0f - 5.0f, 0.0f, v * 10.0f - 5.0f}, Vector3::up, {u, v});
        }
    }
    // Vertices per row, one more than cells. The cell at x = 2, z = 1 starts at vertex 13 and uses
    // 13, 14, 25 and 24.
    const uint32_t row = CELLS + 1;
    for (uint32_t z = 0; z < CELLS; ++z) {
        for (uint32_t x = 0; x < CELLS; ++x) {
            b.Quad(z * row + x, z * row + x + 1, (z + 1) * row + x + 1, (z + 1) * row + x);
        }
    }
    return b.Make("Plane");
}

// Refuses infinities and NaN, which would spoil the bounds and normals computed later. `out`
// changes only on success.
bool ParseFloat(std::string_view s, float& out) {
    float value = 0.0f;
    if (!NumberText::ToFloat(s, value) || !std::isfinite(value)) {
        return false;
    }
    out = value;
    return true;
}

// The whole word must be a number: "12x" stops early and fails, as does a value too large for
// long. `out` may already hold 12 by then, so use it only after true.
bool ParseInt(std::string_view s, long& out) {
    if (s.empty()) {
        return false;
    }
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && ptr == s.data() + s.size();
}

// Splits at blanks, counting '\r' as one so that files with Windows line ends read the same. The
// words are views into `line` and must not outlive it.
std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) {
            ++i;
        }
        size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') {
            ++i;
        }
        // Blanks at the end of a line leave an empty word here, which is dropped.
        if (i > start) {
            words.push_back(line.substr(start, i - start));
        }
    }
    return words;
}

} // namespace

Mesh::Mesh(std::string name, std::vector<Vector3> positions, std::vector<Vector3> normals,
           std::vector<Vector2> uvs, std::vector<uint32_t> indices)
    : name_(std::move(name)), positions_(std::move(positions)), normals_(std::move(normals)),
      uvs_(std::move(uvs)), indices_(std::move(indices)) {
    // Short arrays are filled up with default elements and long ones cut, so any valid position
    // index also fits the normals and uvs. `indices` is taken as given, so callers must keep each
    // below the number of positions.
    normals_.resize(positions_.size());
    uvs_.resize(positions_.size());
    if (!positions_.empty()) {
        // Starting from the first point keeps the origin out of the box: points (2,0,0) and
        // (5,1,0) give exactly those two corners. An empty mesh skips this.
        boundsMin_ = boundsMax_ = positions_[0];
        for (Vector3 p : positions_) {
            boundsMin_ = Vector3::Min(boundsMin_, p);
            boundsMax_ = Vector3::Max(boundsMax_, p);
        }
    }
}

// Lays out rings + 1 rows of segments + 1 vertices from the top pole down, repeating the first
// column at the seam. With 16 rings and 24 segments that is 425 vertices. Each pole row is a
// single point, so one triangle of every quad touching it collapses and 720 of 768 remain.
std::shared_ptr<const Mesh> Mesh::Sphere(int rings, int segments) {
    rings = std::max(rings, 2);
    segments = std::max(segments, 3);
    Builder b;
    for (int r = 0; r <= rings; ++r) {
        float theta = Mathf::PI * static_cast<float>(r) / static_cast<float>(rings);
        for (int s = 0; s <= segments; ++s) {
            float phi = 2.0f * Mathf::PI * static_cast<float>(s) / static_cast<float>(segments);
            // A unit direction from the centre, so it serves as the normal, and half of it is the
            // position. At theta = 0 it is +Y, where the texture's v is 1.
            Vector3 n{std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi)};
            b.Vertex(n * 0.5f, n,
                     {static_cast<float>(s) / static_cast<float>(segments),
                      1.0f - static_cast<float>(r) / static_cast<float>(rings)});
        }
    }
    const auto row = static_cast<uint32_t>(segments + 1);
    for (uint32_t r = 0; r < static_cast<uint32_t>(rings); ++r) {
        for (uint32_t s = 0; s < static_cast<uint32_t>(segments); ++s) {
            b.Quad(r * row + s, r * row + s + 1, (r + 1) * row + s + 1, (r + 1) * row + s);
        }
    }
    return b.Make("Sphere");
}

std::shared_ptr<const Mesh> Mesh::Primitive(MeshKind kind) {
    // The first call builds all five shapes, whichever kind it asks for; later calls only pick
    // one. The language makes this initialisation run once even when threads race to it.
    static const std::shared_ptr<const Mesh> cube = MakeCube();
    static const std::shared_ptr<const Mesh> sphere = Sphere(SPHERE_RINGS, ROUND_SEGMENTS);
    static const std::shared_ptr<const Mesh> cylinder = Cylinder(ROUND_SEGMENTS);
    static const std::shared_ptr<const Mesh> quad = MakeQuad();
    static const std::shared_ptr<const Mesh> plane = MakePlane();
    switch (kind) {
    case MeshKind::Cube:
        return cube;
    case MeshKind::Sphere:
        return sphere;
    case MeshKind::Cylinder:
        return cylinder;
    case MeshKind::Quad:
        return quad;
    case MeshKind::Plane:
        return plane;
    case MeshKind::File:
        break;
    }
    return nullptr;
}

// OBJ numbers positions, texture coordinates and normals separately, while Mesh has one index for
// all three. Each distinct combination used by a face therefore becomes one output vertex, and
// vertexOf finds it again when another corner repeats it. Elements that no face uses are left out
// of the mesh.
std::shared_ptr<const Mesh> Mesh::ParseObj(const std::string& text, std::string name, const std::string& file,
                                           std::string& error) {
    std::vector<Vector3> filePositions;
    std::vector<Vector3> fileNormals;
    std::vector<Vector2> fileUvs;
    std::map<std::tuple<long, long, long>, uint32_t> vertexOf;
    std::vector<Vector3> positions;
    std::vector<Vector3> normals;
    std::vector<Vector2> uvs;
    std::vector<uint32_t> indices;
    bool missingNormals = false;

    std::istringstream in(text);
    std::string line;
    int lineNumber = 0;
    // Sees `lineNumber` by reference, so the message names the line being read at the time of the
    // call.
    auto fault = [&](const std::string& what) {
        error = file + ":" + std::to_string(lineNumber) + ": " + what;
        return nullptr;
    };
    // OBJ indices count from 1; negative ones count back from the latest element.
    auto resolve = [](long index, size_t count, long& out) {
        // With 8 elements, 1 gives 0, -1 gives 7 and -8 gives 0, while 0, 9 and -9 are refused.
        // `count` is the number read so far, so a face can refer only to elements above it.
        long n = static_cast<long>(count);
        out = index > 0 ? index - 1 : n + index;
        return index != 0 && out >= 0 && out < n;
    };
    while (std::getline(in, line)) {
        ++lineNumber;
        // Drops a comment from '#' onwards; without one, `hash` is npos and the whole line is
        // kept.
        size_t hash = line.find('#');
        std::vector<std::string_view> w = Words(std::string_view(line).substr(0, hash));
        if (w.empty()) {
            continue;
        }
        if (w[0] == "v" || w[0] == "vn") {
            Vector3 p;
            // The count includes the keyword itself. Numbers after the third are ignored.
            if (w.size() < 4 || !ParseFloat(w[1], p.x) || !ParseFloat(w[2], p.y) || !ParseFloat(w[3], p.z)) {
                return fault("expected three numbers after \"" + std::string(w[0]) + "\"");
            }
            (w[0] == "v" ? filePositions : fileNormals).push_back(p);
        } else if (w[0] == "vt") {
            Vector2 uv;
            if (w.size() < 3 || !ParseFloat(w[1], uv.x) || !ParseFloat(w[2], uv.y)) {
                return fault("expected two numbers after \"vt\"");
            }
            fileUvs.push_back(uv);
        } else if (w[0] == "f") {
            if (w.size() < 4) {
                return fault("a face needs at least three vertices");
            }
            std::vector<uint32_t> corners;
            for (size_t i = 1; i < w.size(); ++i) {
                std::string_view ref = w[i];
                // Splits the forms "v", "v/t", "v//n" and "v/t/n". "5//2" gives "5", an empty
                // middle part and "2"; "5/3" has no second slash, so its normal part is empty.
                size_t s1 = ref.find('/');
                size_t s2 = s1 == std::string_view::npos ? std::string_view::npos : ref.find('/', s1 + 1);
                std::string_view vs = ref.substr(0, s1);
                std::string_view ts =
                    s1 == std::string_view::npos
                        ? std::string_view{}
                        : ref.substr(s1 + 1,
                                     s2 == std::string_view::npos ? std::string_view::npos : s2 - s1 - 1);
                std::string_view ns = s2 == std::string_view::npos ? std::string_view{} : ref.substr(s2 + 1);
                // -1 marks a part the corner left out; resolved indices start at 0, so the two
                // cannot be confused.
                long vi = 0, ti = -1, ni = -1, raw = 0;
                if (!ParseInt(vs, raw) || !resolve(raw, filePositions.size(), vi)) {
                    return fault("vertex reference \"" + std::string(ref) + "\" names no position");
                }
                if (!ts.empty() && (!ParseInt(ts, raw) || !resolve(raw, fileUvs.size(), ti))) {
                    return fault("vertex reference \"" + std::string(ref) + "\" names no texture coordinate");
                }
                if (!ns.empty() && (!ParseInt(ns, raw) || !resolve(raw, fileNormals.size(), ni))) {
                    return fault("vertex reference \"" + std::string(ref) + "\" names no normal");
                }
                // Uses the resolved indices, so "8" and "-1" share a vertex when both name the
                // eighth position.
                auto key = std::make_tuple(vi, ti, ni);
                auto it = vertexOf.find(key);
                if (it == vertexOf.end()) {
                    positions.push_back(filePositions[static_cast<size_t>(vi)]);
                    // The zero normal is a placeholder that the pass after the loop replaces.
                    normals.push_back(ni >= 0 ? fileNormals[static_cast<size_t>(ni)] : Vector3::zero);
                    uvs.push_back(ti >= 0 ? fileUvs[static_cast<size_t>(ti)] : Vector2::zero);
                    missingNormals = missingNormals || ni < 0;
                    it = vertexOf.emplace(key, static_cast<uint32_t>(positions.size() - 1)).first;
                }
                corners.push_back(it->second);
            }
            // Fans out from the first corner: corners 0, 1, 2, 3 give triangles 0, 1, 2 and 0, 2,
            // 3. The order of the file is kept, so it decides which side faces out.
            for (size_t i = 1; i + 1 < corners.size(); ++i) {
                indices.insert(indices.end(), {corners[0], corners[i], corners[i + 1]});
            }
        }
        // Object, group, smoothing and material statements change nothing about the geometry.
    }
    // Also catches text that is empty or holds only vertices. The message has no line number
    // because the fault belongs to the whole file.
    if (indices.empty()) {
        lineNumber = 0;
        error = file + ": no faces";
        return nullptr;
    }
    if (missingNormals) {
        // Vertices the file gave no normal get the area-weighted sum of their faces' normals.
        std::vector<Vector3> faceSums(positions.size());
        for (size_t i = 0; i + 2 < indices.size(); i += 3) {
            Vector3 a = positions[indices[i]], b = positions[indices[i + 1]], c = positions[indices[i + 2]];
            // Left unnormalised on purpose: its length is twice the triangle's area, which is what
            // gives larger faces more weight.
            Vector3 n = Vector3::Cross(b - a, c - a);
            for (size_t k = 0; k < 3; ++k) {
                faceSums[indices[i + k]] += n;
            }
        }
        // Every vertex collected a sum, but only those whose key has no normal take it; normals
        // from the file stay as they are. Corners that differ in texture coordinate are separate
        // vertices and sum only their own faces.
        for (const auto& [key, vertex] : vertexOf) {
            if (std::get<2>(key) < 0) {
                normals[vertex] = faceSums[vertex].normalized();
            }
        }
    }
    return std::make_shared<const Mesh>(std::move(name), std::move(positions), std::move(normals),
                                        std::move(uvs), std::move(indices));
}

// The full path, such as "meshes/arm", becomes the mesh's name, while `file` is used for error
// messages.
std::shared_ptr<const Mesh> AssetLoader<Mesh>::Load(Content& content, const std::string& path,
                                                    std::string& error) {
    std::filesystem::path file;
    std::string text;
    if (!content.ReadFile(path, ".obj", text, file, error)) {
        return nullptr;
    }
    return Mesh::ParseObj(text, path, file.string(), error);
}
