/*
 * Builds a ribbon mesh by placing a left and a right vertex at each centre-line sample and joining
 * neighbouring pairs with two triangles. The distance travelled so far is carried along the loop
 * to give the V coordinate.
 */
#include "app/frame/RoadRibbon.h"

#include "platform/render/Mesh.h"

std::shared_ptr<const Mesh> RoadRibbon::Build(const std::vector<Vector3>& centre,
                                              const std::vector<Vector3>& up, float width) {
    const size_t count = centre.size();
    // The negated test refuses a NaN width along with zero and negative ones.
    if (count < 2 || up.size() != count || !(width > 0.0f)) {
        return nullptr;
    }
    std::vector<Vector3> positions;
    std::vector<Vector3> normals;
    std::vector<Vector2> uvs;
    std::vector<uint32_t> indices;
    positions.reserve(count * 2);
    normals.reserve(count * 2);
    uvs.reserve(count * 2);
    indices.reserve((count - 1) * 6);
    float travelled = 0.0f;
    for (size_t i = 0; i < count; ++i) {
        // The tangent of a sample is the mean of its two neighbouring segments.
        Vector3 ahead = centre[std::min(i + 1, count - 1)] - centre[i > 0 ? i - 1 : 0];
        Vector3 normal = up[i].normalized();
        // With up (0, 1, 0) and travel along (0, 0, 1) this gives (1, 0, 0).
        Vector3 right = Vector3::Cross(normal, ahead).normalized();
        if (i > 0) {
            travelled += Vector3::Distance(centre[i], centre[i - 1]);
        }
        // After 10 units on a road 4 wide, V is 2.5.
        float v = travelled / width;
        positions.push_back(centre[i] - right * (width * 0.5f));
        positions.push_back(centre[i] + right * (width * 0.5f));
        normals.push_back(normal);
        normals.push_back(normal);
        uvs.push_back({0.0f, v});
        uvs.push_back({1.0f, v});
        if (i > 0) {
            // Sample i owns vertices 2i and 2i + 1, so at i = 3 the quad joins 4 and 5 to 6 and 7.
            auto left0 = static_cast<uint32_t>(2 * (i - 1));
            uint32_t right0 = left0 + 1;
            uint32_t left1 = left0 + 2;
            uint32_t right1 = left0 + 3;
            // Cross(b - a, c - a) points along the normal, the side the road is seen from.
            indices.insert(indices.end(), {left0, left1, right1, left0, right1, right0});
        }
    }
    return std::make_shared<const Mesh>("road", std::move(positions), std::move(normals), std::move(uvs),
                                        std::move(indices));
}
