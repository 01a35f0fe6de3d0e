#include "platform/core/Json.h"

#include <charconv>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>
#include <system_error>

namespace sf {

namespace {

// Follows the parser's events to name the place of a repeated key; nlohmann keeps the last
// value of a repeated key without a word, which would hide a designer's slip.
class RepeatedKeys {
public:
    bool onEvent(Json::parse_event_t event, const Json& parsed) {
        using E = Json::parse_event_t;
        switch (event) {
        case E::object_start: enterElement(); stack_.push_back({true, {}, {}, -1}); break;
        case E::array_start: enterElement(); stack_.push_back({false, {}, {}, -1}); break;
        case E::object_end:
        case E::array_end:
            if (!stack_.empty()) stack_.pop_back();
            break;
        case E::key: {
            Frame& top = stack_.back();
            top.key = parsed.get<std::string>();
            for (const std::string& k : top.keys)
                if (k == top.key) {
                    const std::string where = placeOfTop();
                    repeats.push_back((where.empty() ? "" : where + ": ") + "the key \"" + top.key +
                                      "\" appears twice");
                    return true;
                }
            top.keys.push_back(top.key);
            break;
        }
        case E::value: enterElement(); break;
        }
        return true;
    }
    std::vector<std::string> repeats;

private:
    struct Frame {
        bool object;
        std::vector<std::string> keys;
        std::string key;
        long index;
    };
    void enterElement() {
        if (!stack_.empty() && !stack_.back().object) ++stack_.back().index;
    }
    // The place of the object that holds the key being read.
    std::string placeOfTop() const {
        std::string out;
        for (std::size_t i = 0; i + 1 < stack_.size(); ++i) {
            const Frame& f = stack_[i];
            if (f.object) out += (out.empty() ? "" : ".") + f.key;
            else out += "[" + std::to_string(f.index) + "]";
        }
        return out;
    }
    std::vector<Frame> stack_;
};

constexpr std::size_t kLineWidth = 100;

std::string scalarText(const Json& v) { return v.dump(-1, ' ', false, Json::error_handler_t::replace); }

// The value on one line, with a space after each comma and colon, as people write JSON.
std::string oneLine(const Json& v) {
    if (v.is_object()) {
        if (v.empty()) return "{}";
        std::string out = "{";
        for (auto it = v.begin(); it != v.end(); ++it)
            out += (it == v.begin() ? "" : ", ") + scalarText(Json(it.key())) + ": " + oneLine(it.value());
        return out + "}";
    }
    if (v.is_array()) {
        if (v.empty()) return "[]";
        std::string out = "[";
        for (std::size_t i = 0; i < v.size(); ++i) out += (i ? ", " : "") + oneLine(v[i]);
        return out + "]";
    }
    return scalarText(v);
}

// `used` is what already stands on the line before the value (indent and key).
void format(const Json& v, std::size_t indent, std::size_t used, bool top, std::string& out) {
    const bool container = v.is_object() || v.is_array();
    if (!container || v.empty()) {
        out += oneLine(v);
        return;
    }
    if (!top) {
        const std::string line = oneLine(v);
        if (used + line.size() + 1 <= kLineWidth) { // + 1 for a comma after it
            out += line;
            return;
        }
    }
    const std::string pad(indent + 2, ' ');
    out += v.is_object() ? "{\n" : "[\n";
    std::size_t i = 0;
    for (auto it = v.begin(); it != v.end(); ++it, ++i) {
        out += pad;
        std::size_t lead = pad.size();
        if (v.is_object()) {
            const std::string key = scalarText(Json(it.key())) + ": ";
            out += key;
            lead += key.size();
        }
        format(it.value(), indent + 2, lead, false, out);
        out += i + 1 < v.size() ? ",\n" : "\n";
    }
    out += std::string(indent, ' ') + (v.is_object() ? "}" : "]");
}

} // namespace

std::optional<Json> parseJson(const std::string& text, const std::string& file, std::vector<std::string>& errors) {
    RepeatedKeys repeated;
    Json doc;
    try {
        doc = Json::parse(
            text, [&](int, Json::parse_event_t event, Json& parsed) { return repeated.onEvent(event, parsed); });
    } catch (const Json::parse_error& e) {
        // The parser's message reads "[json.exception...] parse error at line L, column C: what".
        static const std::regex shape(R"(line (\d+), column (\d+): (.*)$)");
        std::cmatch m;
        if (std::regex_search(e.what(), m, shape))
            errors.push_back(file + ": line " + m[1].str() + ", column " + m[2].str() + ": " + m[3].str());
        else
            errors.push_back(file + ": byte " + std::to_string(e.byte) + ": " + e.what());
        return std::nullopt;
    }
    if (!repeated.repeats.empty()) {
        for (const std::string& r : repeated.repeats) errors.push_back(file + ": " + r);
        return std::nullopt;
    }
    return doc;
}

std::optional<Json> readJsonFile(const std::string& path, std::vector<std::string>& errors) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        errors.push_back(path + ": cannot open the file (" + std::strerror(errno) + ")");
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) {
        errors.push_back(path + ": cannot read the file");
        return std::nullopt;
    }
    return parseJson(text.str(), path, errors);
}

std::string formatJson(const Json& value) {
    std::string out;
    format(value, 0, 0, true, out);
    out += "\n";
    return out;
}

bool writeJsonFile(const std::string& path, const Json& value, std::vector<std::string>& errors) {
    const std::string temp = path + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) {
            errors.push_back(temp + ": cannot write the file (" + std::strerror(errno) + ")");
            return false;
        }
        out << formatJson(value);
        out.flush();
        if (!out) {
            errors.push_back(temp + ": cannot write the file");
            std::remove(temp.c_str());
            return false;
        }
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        errors.push_back(path + ": cannot replace the file (" + std::strerror(errno) + ")");
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

Json jsonNumber(float value) {
    if (!std::isfinite(value)) return Json(static_cast<double>(value)); // written as null; never a designer's value
    if (value == std::trunc(value) && std::fabs(value) < 1e15f) return Json(static_cast<std::int64_t>(value));
    char buf[32];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    if (ec == std::errc()) {
        const double shortest = std::strtod(std::string(buf, end).c_str(), nullptr);
        if (static_cast<float>(shortest) == value) return Json(shortest);
    }
    return Json(static_cast<double>(value));
}

std::string quoteJson(const Json& value) {
    std::string text = value.dump(-1, ' ', false, Json::error_handler_t::replace);
    if (text.size() > 40) text = text.substr(0, 37) + "...";
    return text;
}

} // namespace sf
