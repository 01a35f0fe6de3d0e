#include "platform/core/Json.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <memory>
#include <sstream>
#include <system_error>
#include <unordered_set>

namespace sf {

namespace {

std::string shortened(const std::string& text, std::size_t most) {
    return text.size() <= most ? text : text.substr(0, most - 3) + "...";
}

// Builds the document from the parser's events, refusing on the way what the plain parser
// would take in silence or choke on: a repeated key (nlohmann keeps its last value without a
// word, which would hide a designer's slip), nesting deeper than kMaxJsonDepth (every
// recursive walk of the tree, copying and quoting included, would overflow the stack on a
// deep enough file), and a number beyond double range (reported by the parser as an
// exception without a place). Keys are appended without the ordered map's own search and
// checked by a scan of a small object's keys or a hash set of a large one's, so a huge object
// reads in linear time.
class DocumentBuilder {
public:
    DocumentBuilder(Json& root, const std::string& text, const std::string& file,
                    std::vector<std::string>& errors)
        : root_(root), text_(text), file_(file), errors_(errors) {}

    bool null() { return value(nullptr); }
    bool boolean(bool v) { return value(v); }
    bool number_integer(Json::number_integer_t v) { return value(v); }
    bool number_unsigned(Json::number_unsigned_t v) { return value(v); }
    bool number_float(Json::number_float_t v, const std::string&) { return value(v); }
    bool string(std::string& v) { return value(std::move(v)); }
    bool binary(Json::binary_t& v) { return value(Json::binary(std::move(v))); }
    bool start_object(std::size_t) { return open(Json::object(), true); }
    bool start_array(std::size_t) { return open(Json::array(), false); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }

    bool key(std::string& k) {
        Frame& top = stack_.back();
        auto& entries = static_cast<std::vector<std::pair<const std::string, Json>>&>(
            top.json->get_ref<Json::object_t&>());
        if (repeated(top, entries, k)) {
            const std::string where = place(stack_.size() - 1);
            repeats_.push_back(file_ + ": " + (where.empty() ? "" : where + ": ") + "the key \"" + k +
                               "\" appears twice");
            top.key = k;
            top.keyIndex = -1;
            top.slot = &discarded_.emplace_back(); // parsed, then dropped: only the first value counts
            return true;
        }
        entries.emplace_back(std::move(k), nullptr);
        top.keyIndex = static_cast<long>(entries.size()) - 1;
        top.slot = &entries.back().second;
        return true;
    }

    template <class Exception>
    bool parse_error(std::size_t byte, const std::string& token, const Exception& e) {
        if (e.id == 406) { // a number beyond double range
            std::string where = place(stack_.size(), true);
            errors_.push_back(file_ + ": " + lineAndColumn(byte - token.size()) + ": " +
                              (where.empty() ? "" : where + ": ") + "the number " + shortened(token, 40) +
                              " is out of range (expected a number within about 1.8e308)");
            return false;
        }
        // The parser's message reads "[json.exception...] parse error at line L, column C: what";
        // what it last read may be a whole long token, so the line keeps only its start.
        // (Plain string search: a regular expression recursed once per character of it.)
        const std::string message = e.what();
        const std::size_t at = message.find(" at line ");
        const std::size_t colon = at == std::string::npos ? at : message.find(": ", at);
        if (colon != std::string::npos)
            errors_.push_back(file_ + ": " + message.substr(at + 4, colon - at - 4) + ": " +
                              shortened(message.substr(colon + 2), 160));
        else
            errors_.push_back(file_ + ": " + lineAndColumn(byte) + ": " + shortened(message, 160));
        return false;
    }

    // The repeated keys, once the whole file has been read.
    const std::vector<std::string>& repeats() const { return repeats_; }

private:
    struct Frame {
        Json* json;
        bool object;
        std::unique_ptr<std::unordered_set<std::string>> keys; // once the object has grown large
        std::string key;                                       // a repeated key being read
        long keyIndex = -1;                                    // else the entry of the key being read
        Json* slot = nullptr;                                  // where the next value of an object goes
        long index = -1;
    };
    // Most objects hold a few keys: a scan of them costs less than a hash set made for each. A
    // large one gets its set, so that a huge object still reads in linear time.
    static constexpr std::size_t kScannedKeys = 16;
    static bool repeated(Frame& top, const std::vector<std::pair<const std::string, Json>>& entries,
                         const std::string& k) {
        if (!top.keys && entries.size() < kScannedKeys)
            return std::any_of(entries.begin(), entries.end(), [&](const auto& e) { return e.first == k; });
        if (!top.keys) {
            top.keys = std::make_unique<std::unordered_set<std::string>>();
            for (const auto& e : entries)
                top.keys->insert(e.first);
        }
        return !top.keys->insert(k).second;
    }
    const std::string& keyOf(const Frame& f) const {
        if (f.keyIndex < 0) return f.key;
        const auto& entries = static_cast<const std::vector<std::pair<const std::string, Json>>&>(
            f.json->get_ref<const Json::object_t&>());
        return entries[static_cast<std::size_t>(f.keyIndex)].first;
    }

    // Where the next value goes: the root, the end of a list, or the slot of the last key.
    Json* target() {
        if (stack_.empty()) return &root_;
        Frame& top = stack_.back();
        if (top.object) return top.slot;
        ++top.index;
        auto& items = top.json->get_ref<Json::array_t&>();
        items.emplace_back();
        return &items.back();
    }
    template <class V> bool value(V&& v) {
        *target() = Json(std::forward<V>(v));
        return true;
    }
    bool open(Json empty, bool object) {
        if (stack_.size() >= kMaxJsonDepth) {
            errors_.push_back(file_ + ": " + place(stack_.size(), true) +
                              ": lists and objects nest deeper than " + std::to_string(kMaxJsonDepth) +
                              " levels (at most " + std::to_string(kMaxJsonDepth) + " are allowed)");
            return false;
        }
        Json* at = target();
        *at = std::move(empty);
        stack_.push_back({at, object, nullptr, {}, -1, nullptr, -1});
        return true;
    }
    bool close() {
        stack_.pop_back();
        return true;
    }
    // The keys and list positions of the first `frames` containers; with `next`, the place
    // of the value about to be read in the innermost one (its index not yet counted).
    std::string place(std::size_t frames, bool next = false) const {
        std::vector<std::string> parts;
        for (std::size_t i = 0; i < frames && i < stack_.size(); ++i) {
            const Frame& f = stack_[i];
            const bool last = i + 1 == stack_.size();
            if (f.object)
                parts.push_back(keyOf(f));
            else
                parts.push_back("[" + std::to_string(f.index + (next && last ? 1 : 0)) + "]");
        }
        // A place as deep as the limit would fill a screen: its head and its tail tell enough.
        if (parts.size() > 12)
            parts.erase(parts.begin() + 6, parts.end() - 4), parts.insert(parts.begin() + 6, "...");
        std::string out;
        for (const std::string& p : parts) {
            const bool joined = out.empty() || p.front() == '[' || p == "..." || out.back() == '.';
            out += (joined ? "" : ".") + p;
        }
        return out;
    }
    std::string lineAndColumn(std::size_t byte) const {
        byte = std::min(byte, text_.size());
        const std::size_t lines = static_cast<std::size_t>(
            std::count(text_.begin(), text_.begin() + static_cast<std::ptrdiff_t>(byte), '\n'));
        const std::size_t lineStart = lines == 0 ? 0 : text_.rfind('\n', byte - 1) + 1;
        return "line " + std::to_string(lines + 1) + ", column " + std::to_string(byte - lineStart + 1);
    }

    Json& root_;
    const std::string& text_;
    const std::string& file_;
    std::vector<std::string>& errors_;
    std::vector<Frame> stack_;
    std::deque<Json> discarded_;
    std::vector<std::string> repeats_;
};

constexpr std::size_t kLineWidth = 100;

std::string scalarText(const Json& v) {
    return v.dump(-1, ' ', false, Json::error_handler_t::replace);
}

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
        for (std::size_t i = 0; i < v.size(); ++i)
            out += (i ? ", " : "") + oneLine(v[i]);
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

std::optional<Json> parseJson(const std::string& text, const std::string& file,
                              std::vector<std::string>& errors) {
    Json doc;
    DocumentBuilder builder(doc, text, file, errors);
    if (!Json::sax_parse(text, &builder)) return std::nullopt;
    if (!builder.repeats().empty()) {
        errors.insert(errors.end(), builder.repeats().begin(), builder.repeats().end());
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
    if (!std::isfinite(value))
        return Json(static_cast<double>(value)); // written as null; never a designer's value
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
