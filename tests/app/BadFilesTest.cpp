// Bad files through the program's own commands: every one of these once crashed the program
// (an uncaught exception, a stack overflow, a null string), read a file outside the build,
// or was taken silently. Each must now give exit 1 and one line naming the file and place.
#include "app/Commands.h"
#include "app/InputScript.h"
#include "app/Picture.h"
#include "app/Runner.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace sf {
namespace {

namespace fs = std::filesystem;

// Empties the folder on each call, so files of an earlier run cannot affect a case. Two cases with
// the same name would share a folder and wipe each other's files, so each needs its own name.
fs::path scratchDir(const std::string& name) {
    const fs::path dir = processTempDir("sawfield-badfiles") / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// Binary mode keeps the bytes exactly as given, which the PNG cases need. The temporary stream is
// closed at the end of its statement, so the file is complete before a command reads it.
void writeFile(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

std::string repeat(const std::string& s, int n) {
    std::string out;
    out.reserve(s.size() * static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

// A list nested `depth` deep: [[[...]]].
std::string deepList(int depth) {
    return repeat("[", depth) + repeat("]", depth);
}

// A chain of `depth` objects, each the only child of the one before.
std::string childChain(int depth) {
    // childChain(2) gives a C holding a C holding the Leaf: each opening part is matched by one
    // closing bracket and brace, so the text stays valid JSON at any depth and only the nesting is
    // at fault.
    return repeat(R"({"name": "C", "children": [)", depth) + R"({"name": "Leaf"})" + repeat("]}", depth);
}

// What a command returned and what it wrote to its error stream; the helpers below drop its normal
// output.
struct Outcome {
    int code;
    std::string err;
};

// Runs the check command on a build file and one scene. An empty `build` stands for a build that
// lists just that scene; a case about the build file itself passes its own text, and the scene is
// written all the same.
Outcome checkScene(const std::string& name, const std::string& scene, const std::string& build = "") {
    const fs::path dir = scratchDir(name);
    writeFile(dir / "build.json", build.empty() ? R"({"scenes": ["scene.json"]})" : build);
    writeFile(dir / "scene.json", scene);
    std::ostringstream out, err;
    const int code = runCheck((dir / "build.json").string(), out, err);
    return {code, err.str()};
}

// Runs the simulation with the repository's own demo build, so the input file is the only bad one
// and the error must come from it.
Outcome simInput(const std::string& name, const std::string& input) {
    const fs::path dir = scratchDir(name);
    writeFile(dir / "input.json", input);
    SimOptions o;
    o.buildFile = std::string(SAWFIELD_SOURCE_DIR) + "/content/frame-demo/build.json";
    o.inputFile = (dir / "input.json").string();
    o.fresh = true;
    o.summary = false;
    std::ostringstream out, err;
    const int code = runSim(o, out, err);
    return {code, err.str()};
}

// The name in `file` matters: its ending differs between text and PNG pictures, and the expected
// messages begin with it.
Outcome makeLevelFrom(const std::string& name, const std::string& file, const std::string& bytes) {
    const fs::path dir = scratchDir(name);
    writeFile(dir / file, bytes);
    MakeLevelOptions o;
    o.picture = (dir / file).string();
    std::ostringstream out, err;
    const int code = runMakeLevel(o, out, err);
    return {code, err.str()};
}

// The bytes of a PNG that declares `width` x `height` pixels and holds almost no data.
std::string pngDeclaring(unsigned width, unsigned height) {
    // PNG stores its numbers with the highest byte first: 13 becomes 00 00 00 0d.
    auto be32 = [](unsigned v) {
        return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                           static_cast<char>(v)};
    };
    std::string png = "\x89PNG\r\n\x1a\n";
    // The header chunk holds 4 + 4 + 5 = 13 bytes, the length declared in front of it. The five
    // bytes need their explicit count because some are zero, and a string built from the bare
    // literal would end at the first zero. The checksums are written as 0 and no image data
    // follows, so the picture cannot be decoded even at a small size; at 12000 x 12000 the
    // expected message is about the size instead.
    png += be32(13) + "IHDR" + be32(width) + be32(height) + std::string("\x08\x06\x00\x00\x00", 5) + be32(0);
    png += be32(0) + "IEND" + be32(0);
    return png;
}

// The run is held as a function, so a case does its work inside the loop, where its description is
// already attached to any failure.
struct BadCase {
    const char* what;
    std::function<Outcome()> run;
    const char* message; // a part of the one line expected
};

TEST(BadFilesTest, EachBadFileGivesExitOneAndALineNamingIt) {
    // The columns in the messages count characters from 1 and point at the offending token: in the
    // first case the 1 of 1e400 is character 57 of the line. In the long-token case two spaces,
    // the 8 characters of the quoted key and 100,000 tabs put the x at column 100011. The screen
    // width 4294967297 is 2^32 + 1, which would turn into a valid-looking 1 if it were cut to 32
    // bits.
    const BadCase cases[] = {
        {"scene number beyond double range",
         [] {
             return checkScene("huge-number",
                               R"({"name": "S", "objects": [{"name": "A", "position": [0, 1e400, 0]}]})");
         },
         "scene.json: line 1, column 57: objects[0].position[1]: the number 1e400 is out of range"},
        {"scene field nested 100,000 lists deep",
         [] {
             return checkScene(
                 "deep-field",
                 R"({"name": "S", "objects": [{"name": "A", "components": [{"type": "Text", "fields": {"text": )" +
                     deepList(100000) + "}}]}]}");
         },
         "lists and objects nest deeper than 128 levels"},
        {"scene with 20,000 nested children",
         [] {
             // The expected path shows only its first and last steps around "...", so 20,000
             // levels still fit in a short message.
             return checkScene("deep-children", R"({"name": "S", "objects": [)" + childChain(20000) + "]}");
         },
         "scene.json: objects[0].children[0].children[0]...children[0].children[0]: lists and objects nest "
         "deeper"},
        {"static collider at y = 1e38",
         [] {
             // 1e38 still fits in a float, so this case depends on the range check for positions
             // and not on the number check that refuses 1e400.
             return checkScene("far-collider",
                               R"({"name": "S", "objects": [{"name": "Wall", "position": [0, 1e38, 0],
                                  "components": [{"type": "BoxCollider"}]}]})");
         },
         "scene.json: objects[0].position: expected each axis within ±100000 m"},
        {"scale of 1e20",
         [] {
             return checkScene("huge-scale",
                               R"({"name": "S", "objects": [{"name": "A", "scale": [1, 1e20, 1]}]})");
         },
         "scene.json: objects[0].scale: expected each axis within ±10000"},
        {"sphere radius beyond the world",
         [] {
             return checkScene("huge-radius", R"({"name": "S", "objects": [{"name": "Ball",
                                  "components": [{"type": "SphereCollider", "fields": {"radius": 1e9}}]}]})");
         },
         "scene.json: Ball: SphereCollider: a radius of 1000000000 m after scaling; expected sizes, radii "
         "and heights within 10000 m"},
        {"build entry leaving the build's folder",
         [] { return checkScene("escape", "{}", R"({"scenes": ["../../../../../../../../etc/passwd"]})"); },
         "build.json: scenes[0]: the path \"../../../../../../../../etc/passwd\" leaves the build's folder "
         "tree"},
        {"absolute build entry",
         [] { return checkScene("absolute", "{}", R"({"scenes": ["/etc/passwd"]})"); },
         "build.json: scenes[0]: expected a path relative to the file's folder, got the absolute path"},
        {"build entry with a NUL byte",
         [] { return checkScene("nul", R"({"name": "S"})", R"({"scenes": ["scene.json\u0000junk"]})"); },
         "build.json: scenes[0]: a file path may not hold a NUL byte"},
        {"layer key with a space",
         [] {
             // Number parsers such as std::stoi skip leading spaces and would read this key as 8,
             // so the case holds the reader to the exact form.
             return checkScene("layer-space", R"({"name": "S"})",
                               R"({"scenes": ["scene.json"], "layers": {" 8": "Saw"}})");
         },
         "build.json: layers. 8: expected a layer number from 1 to 31"},
        {"input number beyond double range",
         [] { return simInput("input-huge", R"({"events": [{"at": 1e400, "tap": [1, 2]}]})"); },
         "input.json: line 1, column 20: events[0].at: the number 1e400 is out of range"},
        {"input events nested 100,000 lists deep",
         [] { return simInput("input-deep", R"({"events": )" + deepList(100000) + "}"); },
         "input.json: events[0][0][0][0][0]...[0][0][0][0]: lists and objects nest deeper than 128 levels"},
        {"input with a syntax error after a long token (found by fuzzing: the error's regex overflowed the "
         "stack)",
         [] { return simInput("input-long-token", "{\n  \"scrmen\"" + std::string(100000, '\t') + "x"); },
         "input.json: line 2, column 100011: syntax error while parsing object separator"},
        {"input screen wider than an int",
         [] { return simInput("input-screen", R"({"screen": [4294967297, 1920]})"); },
         "input.json: screen: expected [width, height] in whole pixels from 1 to 16384, got "
         "[4294967297,1920]"},
        {"input event at 1e300 seconds (the run would never end)",
         [] { return simInput("input-late", R"({"events": [{"at": 1e300, "tap": [1, 2]}]})"); },
         "input.json: events[0].at: expected a time in seconds from 0 to 1000000, got 1e+300"},
        {"input event without a time (found by fuzzing: the message read the missing key)",
         [] { return simInput("input-no-at", R"({"events": [{"tap": [1, 2]}]})"); },
         "input.json: events[0]: expected \"at\", the time in seconds from 0 to 1000000"},
        {"input tap beyond float range",
         [] { return simInput("input-tap", R"({"events": [{"at": 0, "tap": [1e300, 2]}]})"); },
         "input.json: events[0].tap: expected [x, y] with numbers within ±1e9"},
        {"text picture one row 46,341 wide",
         [] { return makeLevelFrom("wide", "wide.txt", std::string(46341, 'R') + "\n"); },
         "wide.txt: the picture is wider than 256 cells (line 1); a level picture is at most 256x256"},
        {"text picture 257 rows", [] { return makeLevelFrom("tall", "tall.txt", repeat("R\n", 257)); },
         "tall.txt: the picture is taller than 256 rows (line 257)"},
        {"PNG declaring 12,000 x 12,000 pixels",
         [] { return makeLevelFrom("big-png", "big.png", pngDeclaring(12000, 12000)); },
         "big.png: the picture is 12000x12000 pixels; a level picture is at most 256x256"},
        {"damaged PNG", [] { return makeLevelFrom("damaged-png", "damaged.png", pngDeclaring(4, 4)); },
         "damaged.png: cannot read the picture as PNG ("},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome o = c.run();
        EXPECT_EQ(o.code, 1);
        // Searches for a part of the message, since the full line may carry more around it. The
        // failure print is cut to 600 characters because a wrong message could repeat an input of
        // 200,000 brackets.
        EXPECT_NE(o.err.find(c.message), std::string::npos) << o.err.substr(0, 600);
        EXPECT_LE(o.err.size(), 1000u) << "one short line, not the input echoed";
    }
}

// Checks the full wording with the fallback reason in brackets, where the damaged PNG in the table
// above is matched only up to the opening bracket. The picture's length is passed as 90 because
// its bytes include zeros.
TEST(BadFilesTest, ADamagedPngWithoutAReasonIsRefusedInWords) {
    // A byte slipped into a chunk's checksum: the decoder fails without setting a reason
    // (in a process where nothing failed before, as here), and the message once appended
    // the null pointer it returned.
    const std::string damaged(
        "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x04\x00\x00\x00\x03\x08"
        "\x06\x00\x00\x00\xb4\x4d\xf4\xae\xc6\x00\x00\x21\x49\x44\x41\x54\x78\x9c\x63\x78\x66\x61\xf6\x5f\xae"
        "\xfd\xd9\x7f\x06\x20\x68\x68\x68\xf8\xcf\x80\xcc\x01\x49\x32\x20\x73\x40\x92\x00\x1d\x97\x16\x15\x20"
        "\x7d\xfc\x78\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82",
        90);
    const fs::path file = scratchDir("null-reason") / "damaged.png";
    writeFile(file, damaged);
    // In a child process, so that no earlier failure of this process has left a reason set.
    const pid_t child = fork();
    if (child == 0) {
        MakeLevelOptions o;
        o.picture = file.string();
        std::ostringstream out, err;
        const bool refused =
            runMakeLevel(o, out, err) == 1 &&
            err.str().find("damaged.png: cannot read the picture as PNG (damaged or unsupported "
                           "file)") != std::string::npos;
        // _exit ends the child at once, without returning into the test runner, which would go on
        // with the remaining tests a second time, and without flushing output buffers copied from
        // the parent. 0 means the expected refusal and 2 a different result.
        _exit(refused ? 0 : 2);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A child killed by a signal has no exit code, so this must hold before WEXITSTATUS is read.
    ASSERT_TRUE(WIFEXITED(status)) << "make-level died on the damaged PNG";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "no clear refusal";
}

// The accepting side of the size limit: 256 x 256 passes here, while the table above expects 257
// rows to be refused.
TEST(BadFilesTest, PicturesAtTheLimitAreRead) {
    std::string error;
    const auto text = parseTextPicture(repeat(std::string(256, 'R') + "\n", 256), "max.txt", error);
    ASSERT_TRUE(text) << error;
    EXPECT_EQ(text->width, 256);
    EXPECT_EQ(text->height, 256);
    // Blank rows inside the picture count; those around it do not.
    const auto framed = parseTextPicture("\n\n; a comment\nR\n\nB\n\n\n", "framed.txt", error);
    ASSERT_TRUE(framed) << error;
    EXPECT_EQ(framed->height, 3);
    // The picture is one cell wide, so the list has one value for each row from R to B: 0 for R,
    // kEmpty for the blank row and 4 for B.
    EXPECT_EQ(framed->cells, (std::vector<int>{0, kEmpty, 4}));
}

TEST(BadFilesTest, AScriptOfManyEventsReadsInOrder) {
    // 400,000 events once took minutes to read (the parser's callback rescanned each list).
    std::string text = R"({"events": [)";
    // Times run backwards, from 400000 for i = 0 down to 1 for the last event, so the checks below
    // pass only if the script is put in order of time.
    for (int i = 0; i < 400000; ++i)
        text +=
            (i ? "," : "") + std::string(R"({"at": )") + std::to_string(400000 - i) + R"(, "tap": [1, 2]})";
    text += "]}";
    std::string error;
    const auto script = InputScript::parse(text, "many.json", error);
    ASSERT_TRUE(script) << error;
    ASSERT_EQ(script->events.size(), 400000u);
    EXPECT_EQ(script->events.front().at, 1);
    EXPECT_EQ(script->lastEventTime(), 400000);
}

} // namespace
} // namespace sf
