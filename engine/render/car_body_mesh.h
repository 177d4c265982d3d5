#pragma once
// A low-poly car body lofted through cross-sections along the car. Each
// section gives the side profile (underside, beltline, roof) and widths at
// one z, so a hatchback, a pickup or a sports car comes from parameters.
// Edges are bevelled; the greenhouse and steep roof faces (windscreens) are
// painted in the window colour.

#include "engine/render/color.h"
#include "engine/render/mesh.h"

#include <vector>

namespace engine {

struct CarSection {
    float z = 0.0f;        ///< m, along the car; front is +z
    float bottom = 0.25f;  ///< m, underside height
    float belt = 0.9f;  ///< m, top of the body side: the bonnet or boot lid where there is no cabin
    float top = 0.9f;   ///< m, roof height; equal to belt where there is no cabin
    float width = 1.75f;    ///< m, full width of the body side
    float topWidth = 1.3f;  ///< m, full width of the roof (or of the bonnet's flat)
};

/// A body panel cut out of the loft: the faces between two z positions on a
/// run of ring edges (0 lower-left bevel, 1 left side, 2 left shoulder, 3 left
/// window line, 4 left roof bevel, 5 roof, 6..10 mirror 4..0, 11 underside;
/// a run may wrap past 11), and optionally one end face.
struct CarPanelCut {
    float z0 = 0.0f;    ///< m, rear end of the panel
    float z1 = 0.0f;    ///< m, front end
    int firstEdge = 0;  ///< ring edge where the run starts
    int lastEdge = 0;   ///< ring edge where it ends, inclusive
    int cap = 0;        ///< 1 takes the front face, −1 the rear face, 0 neither
};

struct CarBodyParams {
    std::vector<CarSection> sections;  ///< at least two, in increasing z
    float bevel = 0.07f;               ///< m, cut on the long edges
    float cabinHeight = 0.12f;         ///< m, top − belt above which a section has side glass
    Color bodyColor = colorFromHex(0xd8342c);
    Color windowColor = colorFromHex(0x233040);
    Color underColor = colorFromHex(0x2b2b2b);
    /// m, longest edge of a face (spans and ring edges are split to stay under
    /// it) so that dents have vertices to move; 0 keeps the plain loft.
    float maxEdge = 0.0f;
    std::vector<CarPanelCut> panels;
    /// −1 builds the body with the panels cut out and a dark inner surface
    /// behind each; k builds only panel k, both sides, less `origin`.
    int panel = -1;
    glm::vec3 origin{0.0f};  ///< m, subtracted from a panel's vertices
};

// A 4 m hatchback, centred on z = 0, sitting on y = 0 with its wheels.
CarBodyParams hatchbackProfile();

// Submesh 0 is the painted body, 1 the glass, 2 the underside, so a car can
// give each its own material. Sections out of order are sorted; fewer than
// two give an empty mesh.
Mesh makeCarBody(const CarBodyParams& params);

}  // namespace engine
