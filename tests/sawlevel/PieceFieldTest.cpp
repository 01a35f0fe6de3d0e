// The piece field: preparation at scene start, the colour counts, palette look-ups, the
// once-only solidifying, the recolouring routine and the validation of a field's content.
#include "sawlevel/SawLevelFixture.h"

#include <gmock/gmock.h>

namespace sf::test {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;

// Builds small fields from group names and piece counts and checks what the field component makes
// of them. level() builds and starts a scene, while a test that alters pieces before they are
// prepared calls build(), edits, then begin(). Counts follow the pieces now active under their
// groups; the registration in parcalar is made at scene start and still holds a piece that has
// left its group. Tables that build a level per row call reset() first, so warnings of one row do
// not reach the next. Recolouring is spread over frames, so its tests let time pass.
class PieceField : public SawLevelFixture {};

// Groups are listed in child order. That order matters, because an entry of expected is a position
// in the resulting list and not the number in a group's name.
struct CountCase {
    const char* what;
    std::vector<Group> groups;
    std::vector<int> expected;
};

TEST_F(PieceField, CountsRemainingPiecesPerColourPosition) {
    // In the second row "2" arrives when the list holds one entry, so its 3 pieces land at
    // position 1. "1" then adds its piece there, which gives 3 + 1 = 4 and no third entry.
    const CountCase cases[] = {
        {"one entry per group", {{"0", 4}, {"1", 0}, {"2", 3}}, {4, 0, 3}},
        {"a group named lower than the count list adds to that entry",
         {{"0", 2}, {"2", 3}, {"1", 1}},
         {2, 4}},
        {"\"-1\" and \"Finish\" add nothing", {{"0", 2}, {"1", 1}, {"-1", 3}, {"Finish", 2}}, {2, 1}},
        {"the \"rigid\" child is not a colour", {{"0", 2}, {"rigid", 2}, {"1", 1}}, {2, 1}},
        {"no colour group at all", {{"-1", 2}}, {}},
    };
    for (const CountCase& c : cases) {
        SCOPED_TRACE(c.what);
        reset();
        level({.groups = c.groups});
        EXPECT_THAT(field->GetPieceCountByColorIndex(), ElementsAreArray(c.expected));
        EXPECT_EQ(warningsContaining("is not a colour index"), 0);
    }
}

TEST_F(PieceField, CountsOnlyPiecesStillActiveUnderTheirGroup) {
    level({.groups = {{"0", 4}, {"1", 3}}});
    // Taken before the first detach, so zero[1] is still the second piece after zero[0] has left
    // the group.
    std::vector<SceneObject*> zero = childrenOf(group("0"));
    zero[0]->transform().setParent(nullptr); // cut: detached from its colour
    zero[1]->setActive(false);               // swept: hidden
    childrenOf(group("1"))[2]->setActive(false);
    // Colour "0" loses one piece to detaching and one to hiding, 4 - 2 = 2; colour "1" loses one,
    // 3 - 1 = 2.
    EXPECT_THAT(field->GetPieceCountByColorIndex(), ElementsAre(2, 2));
}

TEST_F(PieceField, GroupNamesThatAreNoColourIndexAreSkippedWithOneWarning) {
    level({.groups = {{"0", 2}, {"abc", 5}, {"-3", 4}, {"1", 3}}});
    EXPECT_THAT(field->GetPieceCountByColorIndex(), ElementsAre(2, 3));
    // The repeated count must give the same list and add nothing to the warnings counted below.
    EXPECT_THAT(field->GetPieceCountByColorIndex(), ElementsAre(2, 3));
    EXPECT_EQ(warningsContaining("Field/abc: colour group name \"abc\""), 1);
    EXPECT_EQ(warningsContaining("Field/-3: colour group name \"-3\""), 1);
}

// build() and begin() are called apart, because the old trail must be on its piece before
// preparation and "Late" must arrive after it.
TEST_F(PieceField, PreparesPiecesAtSceneStartAndGivesATrailAtTheFirstCut) {
    build({.groups = {{"0", 2}, {"-1", 2}, {"Finish", 1}}});
    SceneObject* first = childrenOf(group("0"))[0];
    first->addComponent<TrailRenderer>()->width = 9; // an old trail of the scene's own
    begin();
    SceneObject* late = &make("Late", group("0")); // joins the field after scene start
    // Detaching keeps it out of the childrenOf() list below, whose members are all expected to get
    // a trail.
    late->transform().setParent(nullptr);

    std::vector<SceneObject*> prepared = childrenOf(group("0"));
    for (SceneObject* p : childrenOf(group("-1")))
        prepared.push_back(p);
    for (SceneObject* piece : prepared) {
        SCOPED_TRACE(piece->path());
        EXPECT_EQ(piece->getComponent<TrailRenderer>(), nullptr);
        EXPECT_EQ(piece->transform().childCount(), 0); // a still piece has no trail
        // Moved away from where it was built, so the position check below shows that the trail
        // starts where the piece is now.
        piece->transform().setPosition(Vec3(3, -2, 0));
        field->GiveTrail(*piece);
        field->GiveTrail(*piece); // once only
        ASSERT_EQ(piece->transform().childCount(), 1);
        SceneObject& trailClone = piece->transform().child(0)->object();
        EXPECT_EQ(trailClone.name(), "Trail(Clone)");
        expectNear(trailClone.transform().position(), Vec3(3, -2, 0));
    }
    // makePiece() called them "Piece"; preparation gives a piece the name of its group.
    EXPECT_EQ(childrenOf(group("0"))[0]->name(), "0");
    EXPECT_EQ(childrenOf(group("-1"))[0]->name(), "-1");
    // "Finish" is left as it is, and neither it nor an object that was no piece at scene
    // start gets a trail; "-1" is prepared but never registered.
    SceneObject* finishPiece = childrenOf(group("Finish"))[0];
    for (SceneObject* other : {finishPiece, late}) {
        field->GiveTrail(*other);
        EXPECT_EQ(other->transform().childCount(), 0) << other->path();
    }
    EXPECT_EQ(finishPiece->name(), "Piece");
    ASSERT_EQ(field->parcalar.size(), 1u);
    EXPECT_EQ(field->parcalar[0].size(), 2u);
}

TEST_F(PieceField, ThinPiecesAreHiddenAndNotRegistered) {
    build({.groups = {{"0", 3}, {"1", 4}}});
    // X or Y of 0.1 or less is too thin to cut; Z does not matter.
    const Vec3 sizes0[] = {{0.1f, 1, 1}, {1, 0.1f, 1}, {0.05f, 0.05f, 1}};
    // Only the third is too thin: 0.09 in Y is enough, whatever X is. 0.11 lies just above the
    // limit, and the 0.01 is in Z.
    const Vec3 sizes1[] = {{0.11f, 0.11f, 1}, {1, 1, 0.01f}, {1, 0.09f, 1}, {1, 1, 1}};
    std::vector<SceneObject*> zero = childrenOf(group("0")), one = childrenOf(group("1"));
    for (int i = 0; i < 3; ++i)
        zero[i]->getComponent<BoxCollider>()->setSize(sizes0[i]);
    for (int i = 0; i < 4; ++i)
        one[i]->getComponent<BoxCollider>()->setSize(sizes1[i]);
    begin();

    for (SceneObject* p : zero)
        EXPECT_FALSE(p->activeSelf());
    EXPECT_TRUE(one[0]->activeSelf());
    EXPECT_TRUE(one[1]->activeSelf());
    EXPECT_FALSE(one[2]->activeSelf());
    ASSERT_EQ(field->parcalar.size(), 2u);
    // The list of "0" is empty but present, so the list of "1" keeps its colour position.
    EXPECT_TRUE(field->parcalar[0].empty());
    EXPECT_EQ(field->parcalar[1].size(), 3u);
    // The count agrees with the registration: 3 - 3 = 0 and 4 - 1 = 3.
    EXPECT_THAT(field->GetPieceCountByColorIndex(), ElementsAre(0, 3));
}

TEST_F(PieceField, AGroupAfterANoColourGroupKeepsItsOwnRegistration) {
    level({.groups = {{"-1", 2}, {"0", 3}, {"Finish", 1}, {"1", 1}}});
    // A registration list does not follow the child position: "0" is the second child and "1" the
    // fourth, yet they have lists 0 and 1.
    ASSERT_EQ(field->parcalar.size(), 2u);
    EXPECT_EQ(field->parcalar[0].size(), 3u);
    EXPECT_EQ(field->parcalar[0][0].get(), childrenOf(group("0"))[0]);
    EXPECT_EQ(field->parcalar[1].size(), 1u);
}

TEST_F(PieceField, APieceWithoutBoxColliderIsLeftOutWithAWarning) {
    build({.groups = {{"0", 3}}});
    SceneObject* broken = childrenOf(group("0"))[1];
    world.destroy(*broken->getComponent<BoxCollider>());
    begin();
    ASSERT_EQ(field->parcalar.size(), 1u);
    EXPECT_EQ(field->parcalar[0].size(), 2u);
    // The last part of the path is the piece's name and not its position: the second piece already
    // carries its group's name when the warning is written.
    EXPECT_EQ(warningsContaining("Field/0/0: a piece needs a BoxCollider"), 1);
}

TEST_F(PieceField, RealIndexIsTheFirstPositionHoldingThePaletteNumber) {
    level({.groups = {{"0", 1}}, .sawMaterials = {"4", "0", "6", "0"}});
    // Palette number 0 stands at positions 1 and 3, and the first one wins. 5 and -1 are not in
    // the list and give "0", the same answer as the hit for 4, so a caller cannot tell a miss from
    // position 0.
    const std::pair<int, const char*> cases[] = {{6, "2"}, {4, "0"}, {0, "1"}, {5, "0"}, {-1, "0"}};
    for (auto [palette, colour] : cases)
        EXPECT_EQ(field->GetRealIndex(palette), colour) << palette;
}

TEST_F(PieceField, SolidifiesRegisteredPiecesOnceOnly) {
    level({.groups = {{"0", 2}, {"1", 2}, {"-1", 1}}});
    // makePiece() builds each collider as a trigger, so a solid one here shows that scene start
    // has already done the work.
    for (const char* name : {"0", "1"})
        for (SceneObject* p : childrenOf(group(name)))
            EXPECT_FALSE(p->getComponent<BoxCollider>()->isTrigger());
    EXPECT_TRUE(childrenOf(group("-1"))[0]->getComponent<BoxCollider>()->isTrigger()); // never registered
    EXPECT_TRUE(field->x);

    BoxCollider* again = childrenOf(group("1"))[0]->getComponent<BoxCollider>();
    // Turned back into a trigger by hand: if either call below did the work a second time, this
    // collider would be solid again.
    again->setTrigger(true);
    field->SetTriggerUpToIndex("1");
    field->SetTriggerUpToIndex("0");
    EXPECT_TRUE(again->isTrigger());
}

// Starts each of its tests with ten registered pieces in two colours, plus "-1" and "Finish",
// which are not registered and so can be reached only as children of the field.
class Recolouring : public SawLevelFixture {
protected:
    void SetUp() override {
        level({.groups = {{"0", 7}, {"1", 3}, {"-1", 2}, {"Finish", 1}}});
        // One piece gets two material slots, to show that each slot is replaced and not just the
        // first.
        childrenOf(group("0"))[3]->getComponent<MeshRenderer>()->materials = {material("A"), material("B")};
    }
    // Joins the names of the renderer's materials with commas, so one string shows both the number
    // of slots and what they hold, as in "Colour2,Colour2". The piece must have a MeshRenderer.
    std::string shown(const SceneObject* piece) const {
        std::string out;
        for (const Material* m : piece->getComponent<MeshRenderer>()->materials)
            out += (out.empty() ? "" : ",") + nameOf(m);
        return out;
    }
};

TEST_F(Recolouring, RenamesAndRecoloursTheWholeField) {
    SceneObject* twoSlots = childrenOf(group("0"))[3];
    SceneObject* cut = childrenOf(group("0"))[6];
    cut->transform().setParent(nullptr); // a piece already cut is still reached through the registration
    // The fixture fills SupposedToMaterialOfPieces with at least three entries, so "2" has a
    // material although the field has no group of that name.
    field->SetSameIndexOfAll("2");
    run(1.0);

    // "-1" and "Finish" are renamed as well. Four groups then share one name, so pieces have to be
    // looked up by their old group before the call.
    for (SceneObject* g : childrenOf(fieldObject)) {
        EXPECT_EQ(g->name(), "2");
        for (SceneObject* p : childrenOf(g))
            EXPECT_EQ(shown(p), p == twoSlots ? "Colour2,Colour2" : "Colour2");
    }
    EXPECT_EQ(shown(cut), "Colour2");
}

// A pause comes after position 0 and after position 5. The call itself therefore colours one
// piece, the next step five, and piece 6 of the seven waits for the step after that.
TEST_F(Recolouring, SpreadsOverFramesPausingAfterEveryFifthPiece) {
    std::vector<SceneObject*> zero = childrenOf(group("0"));
    field->SetSameIndexOfAll("2");
    // The first step runs inside the call: piece 0, then a pause.
    EXPECT_EQ(shown(zero[0]), "Colour2");
    EXPECT_EQ(shown(zero[1]), "Piece0");
    step(1); // pieces 1 to 5, pause after 5
    EXPECT_EQ(shown(zero[5]), "Colour2");
    EXPECT_EQ(shown(zero[6]), "Piece0");
    EXPECT_EQ(group("0")->name(), "0"); // names change only when every piece is done
    step(1);
    EXPECT_EQ(shown(zero[6]), "Colour2");
}

// Tells two passes apart: one walks the children of the field, the other the registration lists,
// and it passes over a list whose first piece is gone. Detaching one[1] and zero[1] leaves them to
// the second pass alone.
TEST_F(Recolouring, SkipsARegisteredGroupWhoseFirstPieceWasDestroyed) {
    std::vector<SceneObject*> one = childrenOf(group("1"));
    std::vector<SceneObject*> zero = childrenOf(group("0"));
    world.destroy(*one[0]);
    one[1]->transform().setParent(nullptr);
    zero[1]->transform().setParent(nullptr);
    field->SetSameIndexOfAll("2");
    run(1.0);
    EXPECT_EQ(shown(one[1]), "Piece1");  // detached, and its group's registration is skipped
    EXPECT_EQ(shown(one[2]), "Colour2"); // still under the field: the first pass reaches it
    EXPECT_EQ(shown(zero[1]), "Colour2");
}

TEST_F(Recolouring, AColourWithoutMaterialStillRenamesTheField) {
    // With two colour groups the fixture makes three materials, so 7 is past the end of the list.
    field->SetSameIndexOfAll("7");
    run(1.0);
    for (SceneObject* g : childrenOf(fieldObject))
        EXPECT_EQ(g->name(), "7");
    // Four groups are now called "7"; the look-up gives the first, which was "0".
    EXPECT_EQ(shown(childrenOf(group("7"))[0]), "Piece0");
    field->SetSameIndexOfAll("7");
    run(1.0);
    EXPECT_EQ(warningsContaining("SupposedToMaterialOfPieces has no entry for colour index \"7\""), 1);
}

// A row builds its field from setup, then runs edit, if there is one, for faults that a LevelSetup
// cannot express, such as a missing component.
struct ValidationCase {
    const char* what;
    // To test a short indexxes or sawMaterials, give it at least one entry: build() fills an empty
    // one with a number per colour group.
    LevelSetup setup;
    std::function<void()> edit;
    std::vector<std::string> expected; // one substring per problem, in order
};

TEST_F(PieceField, ValidationNamesEachProblemOfTheContent) {
    // Looks the piece up when edit runs, since the row's field does not exist while the table is
    // being made.
    const auto firstPieceOf = [this](const char* name) { return childrenOf(group(name))[0]; };
    // After a mismatch the check goes on from the number it found: in 0, 2, 1 it reports "2" in
    // place of "1", then expects 3 and reports "1".
    const ValidationCase cases[] = {
        {"a sound field", {.groups = {{"0", 1}, {"1", 1}, {"-1", 1}, {"Finish", 1}}}, nullptr, {}},
        {"groups out of order",
         {.groups = {{"0", 1}, {"2", 1}, {"1", 1}}},
         nullptr,
         {"Field/2: colour group \"2\" where \"1\" was expected",
          "Field/1: colour group \"1\" where \"3\" was expected"}},
        {"a gap", {.groups = {{"0", 1}, {"2", 1}}}, nullptr, {"colour group \"2\" where \"1\" was expected"}},
        {"a name that is no colour index",
         {.groups = {{"0", 1}, {"red", 1}}},
         nullptr,
         {"Field/red: colour group name \"red\" is not a colour index"}},
        {"\"-1\" before a colour group",
         {.groups = {{"0", 1}, {"-1", 1}, {"1", 1}}},
         nullptr,
         {"Field/1: colour group \"1\" stands after \"-1\""}},
        {"\"Finish\" before a colour group",
         {.groups = {{"Finish", 1}, {"0", 1}}},
         nullptr,
         {"Field/0: colour group \"0\" stands after \"Finish\""}},
        {"two \"-1\" groups",
         {.groups = {{"0", 1}, {"-1", 1}, {"-1", 1}}},
         nullptr,
         {"a second \"-1\" group"}},
        {"short Indexxes",
         {.groups = {{"0", 1}, {"1", 1}}, .indexxes = {"0"}},
         nullptr,
         {"Field: Indexxes has 1 entry for 2 colour groups"}},
        {"short SawMaterialsIndexes",
         {.groups = {{"0", 1}, {"1", 1}, {"2", 1}}, .sawMaterials = {"0", "1"}},
         nullptr,
         {"Field: SawMaterialsIndexes has 2 entries for 3 colour groups"}},
        {"short SupposedToMaterialOfPieces",
         {.groups = {{"0", 1}}},
         [this] { field->SupposedToMaterialOfPieces.clear(); },
         {"Field: SupposedToMaterialOfPieces has 0 entries for 1 colour groups"}},
        {"a palette number that is no number",
         {.groups = {{"0", 1}, {"1", 1}}, .sawMaterials = {"0", "blue"}},
         nullptr,
         {"Field: SawMaterialsIndexes[1] \"blue\" is not a decimal number"}},
        {"a piece without BoxCollider",
         {.groups = {{"0", 2}}},
         [&] { world.destroy(*firstPieceOf("0")->getComponent<BoxCollider>()); },
         {"Field/0/Piece: a piece needs a BoxCollider"}},
        {"a piece without MeshRenderer",
         {.groups = {{"0", 1}, {"-1", 1}}},
         [&] { world.destroy(*firstPieceOf("-1")->getComponent<MeshRenderer>()); },
         {"Field/-1/Piece: a piece needs a MeshRenderer"}},
    };
    for (const ValidationCase& c : cases) {
        SCOPED_TRACE(c.what);
        reset();
        build(c.setup);
        if (c.edit) c.edit();
        // Validation runs without begin(), so pieces are still called "Piece" in the expected
        // paths.
        const std::vector<std::string> problems = CuttedPieceManager::validate(*fieldObject);
        // Stops the test on a wrong number of problems, because the loop below uses the same
        // position in both lists.
        ASSERT_EQ(problems.size(), c.expected.size()) << ::testing::PrintToString(problems);
        for (std::size_t i = 0; i < problems.size(); ++i)
            EXPECT_THAT(problems[i], HasSubstr(c.expected[i]));
    }
    // The last row's level is still standing, and its library object has no field component.
    EXPECT_THAT(CuttedPieceManager::validate(*library),
                ElementsAre(HasSubstr("expected a CuttedPieceManager")));
}

} // namespace
} // namespace sf::test
