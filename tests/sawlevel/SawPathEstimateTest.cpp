// The autoplayer's forecast of a throw against the throw itself: the saw is thrown along a
// direction under real physics, and the pieces it cuts are compared with the pieces the
// forecast said it would cut.
#include "sawlevel/SawLevelFixture.h"

#include "sawlevel/SawPathEstimate.h"

namespace sf::test {
namespace {

struct ThrowCase {
    const char* name;
    Vec2 direction;
};

class SawPathEstimateTest : public SawLevelFixture {
protected:
    int cutOfColour0() const {
        int n = 0;
        for (const Ref<SceneObject>& p : field->parcalar[0])
            if (p && isCut(*p)) ++n;
        return n;
    }
};

TEST_F(SawPathEstimateTest, TheForecastMatchesTheCutsOfARealThrow) {
    // Colour "0": a column under the spawn point (0, 7), a row to its right, and three pieces
    // on the diagonal to the lower right; colour "1": a row across that diagonal after its
    // first piece, which a saw bounces off before it reaches the other two.
    const auto place = [](int g, int j) {
        if (g == 1) return Vec3(1.5f + 1.1f * static_cast<float>(j), 4, 0);
        if (j < 6) return Vec3(0, 5.0f - 1.1f * static_cast<float>(j), 0);
        if (j < 12) return Vec3(2.0f + 1.1f * static_cast<float>(j - 6), 7, 0);
        const Vec3 diagonal[] = {{1.5f, 5.5f, 0}, {4.5f, 2.5f, 0}, {5.5f, 1.5f, 0}};
        return diagonal[j - 12];
    };
    const ThrowCase cases[] = {
        {"down the column", {0, -1}},
        {"along the row", {1, 0}},
        {"up, away from everything", {0, 1}},
        {"to the lower left, past the column", {-0.7071f, -0.7071f}},
        {"to the lower right, one cut, then the other colour", {0.7071f, -0.7071f}},
    };
    for (const ThrowCase& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        level({.groups = {{"0", 15}, {"1", 6}},
               .capacity = 20,
               .tolerance = 0,
               .sawGravity = true,
               .place = place});
        run(0.3); // the saw has grown in
        click(overlay.start);
        PlayerTrigger& s = *saw();
        SawPathEstimate estimate(world, *field, s);
        ASSERT_TRUE(estimate.valid());
        const int forecast = estimate.cuts(c.direction);
        gm->ThrowTestere(s.transform().position() + Vec3(c.direction * 2.5f, 0.0f));
        run(3.0);
        const int real = cutOfColour0();
        EXPECT_NEAR(forecast, real, 1) << "forecast " << forecast << ", real " << real;
    }
}

} // namespace
} // namespace sf::test
