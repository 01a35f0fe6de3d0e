// The autoplayer's forecast of a throw: how many pieces of its colour the waiting saw would
// cut if thrown along a direction. The path is ballistic under the saw's gravity, follows the
// saw's own rules (SawRules: the throw, the reach, the slowdown at each cut, the speed-up, the
// play area) and ends at the first wrong piece the saw's body would touch, where a real saw
// would bounce off. It is a forecast, not a simulation: pieces are points on a coarse grid
// and nothing moves but the saw.
#pragma once

#include "platform/core/Math.h"

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace sf {

class CuttedPieceManager;
class PlayerTrigger;
class World;

class SawPathEstimate {
public:
    // For the saw as it waits now; valid() is false without a body for it.
    SawPathEstimate(World& world, const CuttedPieceManager& field, const PlayerTrigger& saw);

    bool valid() const { return valid_; }
    // The pieces of the saw's colour a throw along the unit vector `direction` would cut.
    int cuts(Vec2 direction);
    // The unit vector towards the nearest piece of the saw's colour within 40 units, else
    // towards the nearest piece of any colour there, if any.
    std::optional<Vec2> towardsNearest() const;

private:
    // The pieces of the field in a coarse grid.
    class PieceGrid {
    public:
        struct Entry {
            Vec2 at;
            bool mine;
            int id;
        };
        PieceGrid(const CuttedPieceManager& field, const std::string& colour, float cell);
        template <class F> void near(Vec2 at, float radius, F&& visit) const;
        std::size_t size() const { return pieces_; }

    private:
        static long long pack(int x, int y) {
            return (static_cast<long long>(x) << 32) ^ static_cast<unsigned>(y);
        }
        long long key(const Vec3& p) const;
        float cell_;
        std::unordered_map<long long, std::vector<Entry>> cells_;
        std::size_t pieces_ = 0;
    };

    PieceGrid grid_;
    std::vector<char> seen_;
    bool valid_ = false;
    Vec2 start_{0};
    float speed_ = 0; // the speed after the throw's one step of force
    Vec2 gravity_{0};
    float reach_ = 0;
    float bodyRadius_ = 0;
    int capacity_ = 1;
};

} // namespace sf
