#include "platform/core/Json.h"

#include "platform/core/OutputFile.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string_view>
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
    DocumentBuilder(Json& root, std::string_view text, const std::string& file,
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
    std::string_view text_;
    const std::string& file_;
    std::vector<std::string>& errors_;
    std::vector<Frame> stack_;
    std::deque<Json> discarded_;
    std::vector<std::string> repeats_;
};

// The reader for the common case, a sound file: one pass over the bytes that builds the same
// tree DocumentBuilder builds from nlohmann's events (same value types, same key order),
// several times faster, since nlohmann's lexer copies every byte into a token buffer and
// parses numbers with strtod. It never words an error: at anything it does not take itself
// (a syntax error, a repeated key, nesting as deep as the limit, a number it cannot convert,
// a byte order mark, an escape or a byte sequence it doubts) it gives up, and the SAX path
// reads the file again and reports what is wrong in its own words. So whatever it accepts,
// the SAX path accepts too, with the very same tree.
class FastReader {
public:
    // The scratch lists exist for every depth up front: a deeper container never moves the
    // lists of those it sits in.
    explicit FastReader(std::string_view text)
        : at_(text.data()), end_(text.data() + text.size()), arrays_(kMaxJsonDepth + 1),
          objects_(kMaxJsonDepth + 1) {}

    bool read(Json& out) {
        skipSpace();
        if (!value(out, 0)) return false;
        skipSpace();
        return at_ == end_;
    }

private:
    using Entries = std::vector<std::pair<std::string, Json>>;

    void skipSpace() {
        // A designer's file is mostly indentation: runs of spaces go eight at a time.
        static constexpr std::uint64_t kSpaces = 0x2020202020202020ull;
        for (;;) {
            for (std::uint64_t word; end_ - at_ >= 8 && (std::memcpy(&word, at_, 8), word == kSpaces);)
                at_ += 8;
            if (at_ == end_ || !(*at_ == ' ' || *at_ == '\n' || *at_ == '\r' || *at_ == '\t')) return;
            ++at_;
        }
    }
    bool literal(std::string_view word) {
        if (static_cast<std::size_t>(end_ - at_) < word.size() || std::string_view(at_, word.size()) != word)
            return false;
        at_ += word.size();
        return true;
    }

    bool value(Json& out, std::size_t depth) {
        if (at_ == end_) return false;
        switch (*at_) {
        case '{':
            return object(out, depth + 1);
        case '[':
            return array(out, depth + 1);
        case '"': {
            std::string s;
            if (!string(s)) return false;
            out = std::move(s);
            return true;
        }
        case 't':
            if (!literal("true")) return false;
            out = true;
            return true;
        case 'f':
            if (!literal("false")) return false;
            out = false;
            return true;
        case 'n':
            if (!literal("null")) return false;
            out = nullptr;
            return true;
        default:
            return number(out);
        }
    }

    // Lists and objects gather their members in a scratch list of their depth, reused from one
    // container to the next, and move them into a vector of the exact size once complete:
    // one allocation per container instead of a growing one.
    bool array(Json& out, std::size_t depth) {
        if (depth > kMaxJsonDepth) return false; // the SAX path reports it
        ++at_;
        std::vector<Json>& items = arrays_[depth];
        const std::size_t first = items.size();
        skipSpace();
        if (at_ != end_ && *at_ == ']') {
            ++at_;
            out = Json::array();
            return true;
        }
        for (;;) {
            skipSpace();
            items.emplace_back();
            if (!value(items.back(), depth)) return false;
            skipSpace();
            if (at_ == end_) return false;
            if (*at_ == ',') {
                ++at_;
                continue;
            }
            if (*at_ != ']') return false;
            ++at_;
            break;
        }
        Json::array_t list;
        list.reserve(items.size() - first);
        for (std::size_t i = first; i < items.size(); ++i)
            list.push_back(std::move(items[i]));
        items.resize(first);
        out = Json(std::move(list));
        return true;
    }

    bool object(Json& out, std::size_t depth) {
        if (depth > kMaxJsonDepth) return false;
        ++at_;
        Entries& entries = objects_[depth];
        const std::size_t first = entries.size();
        skipSpace();
        if (at_ != end_ && *at_ == '}') {
            ++at_;
            out = Json::object();
            return true;
        }
        for (;;) {
            skipSpace();
            if (at_ == end_ || *at_ != '"') return false;
            std::string key;
            if (!string(key)) return false;
            skipSpace();
            if (at_ == end_ || *at_ != ':') return false;
            ++at_;
            skipSpace();
            entries.emplace_back(std::move(key), nullptr);
            if (!value(entries.back().second, depth)) return false;
            skipSpace();
            if (at_ == end_) return false;
            if (*at_ == ',') {
                ++at_;
                continue;
            }
            if (*at_ != '}') return false;
            ++at_;
            break;
        }
        if (repeatsAKey(entries, first)) return false;
        Json::object_t members;
        auto& list = static_cast<std::vector<std::pair<const std::string, Json>>&>(members);
        list.reserve(entries.size() - first);
        for (std::size_t i = first; i < entries.size(); ++i)
            list.emplace_back(std::move(entries[i].first), std::move(entries[i].second));
        entries.resize(first);
        out = Json(std::move(members));
        return true;
    }

    // A scan of a small object's keys, a hash set of a large one's: linear either way.
    bool repeatsAKey(const Entries& entries, std::size_t first) {
        const std::size_t n = entries.size() - first;
        if (n <= 16) {
            for (std::size_t i = first + 1; i < entries.size(); ++i)
                for (std::size_t j = first; j < i; ++j)
                    if (entries[i].first == entries[j].first) return true;
            return false;
        }
        std::unordered_set<std::string_view> seen;
        seen.reserve(n);
        for (std::size_t i = first; i < entries.size(); ++i)
            if (!seen.insert(entries[i].first).second) return true;
        return false;
    }

    static int hex(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }
    bool hex4(unsigned& code) {
        if (end_ - at_ < 4) return false;
        code = 0;
        for (int i = 0; i < 4; ++i) {
            const int d = hex(at_[i]);
            if (d < 0) return false;
            code = code * 16 + static_cast<unsigned>(d);
        }
        at_ += 4;
        return true;
    }
    static void appendUtf8(std::string& out, unsigned code) {
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (code >> 18));
            out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    // One well-formed UTF-8 sequence of two to four bytes (RFC 3629: no overlong form, no
    // surrogate, nothing beyond U+10FFFF), appended as it stands.
    bool utf8(std::string& out) {
        const auto byte = [&](std::ptrdiff_t i) { return static_cast<unsigned char>(at_[i]); };
        const unsigned char lead = byte(0);
        std::ptrdiff_t length = 0;
        unsigned char low = 0x80, high = 0xBF; // the range of the second byte
        if (lead >= 0xC2 && lead <= 0xDF)
            length = 2;
        else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            if (lead == 0xE0) low = 0xA0;
            if (lead == 0xED) high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0) low = 0x90;
            if (lead == 0xF4) high = 0x8F;
        } else
            return false;
        if (end_ - at_ < length) return false;
        if (byte(1) < low || byte(1) > high) return false;
        for (std::ptrdiff_t i = 2; i < length; ++i)
            if (byte(i) < 0x80 || byte(i) > 0xBF) return false;
        out.append(at_, static_cast<std::size_t>(length));
        at_ += length;
        return true;
    }
    bool escape(std::string& out) {
        ++at_; // the backslash
        if (at_ == end_) return false;
        const char c = *at_++;
        switch (c) {
        case '"':
            out += '"';
            return true;
        case '\\':
            out += '\\';
            return true;
        case '/':
            out += '/';
            return true;
        case 'b':
            out += '\b';
            return true;
        case 'f':
            out += '\f';
            return true;
        case 'n':
            out += '\n';
            return true;
        case 'r':
            out += '\r';
            return true;
        case 't':
            out += '\t';
            return true;
        case 'u': {
            unsigned code = 0;
            if (!hex4(code)) return false;
            if (code >= 0xDC00 && code <= 0xDFFF) return false; // a low surrogate alone
            if (code >= 0xD800 && code <= 0xDBFF) {
                unsigned low = 0;
                if (end_ - at_ < 2 || at_[0] != '\\' || at_[1] != 'u') return false;
                at_ += 2;
                if (!hex4(low) || low < 0xDC00 || low > 0xDFFF) return false;
                code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
            }
            appendUtf8(out, code);
            return true;
        }
        default:
            return false;
        }
    }
    bool string(std::string& out) {
        ++at_; // the opening quote
        const char* run = at_;
        for (;;) {
            // Plain printable ASCII is copied a run at a time.
            while (at_ != end_ && static_cast<unsigned char>(*at_) >= 0x20 &&
                   static_cast<unsigned char>(*at_) < 0x80 && *at_ != '"' && *at_ != '\\')
                ++at_;
            out.append(run, static_cast<std::size_t>(at_ - run));
            if (at_ == end_) return false;
            const unsigned char c = static_cast<unsigned char>(*at_);
            if (c == '"') {
                ++at_;
                return true;
            }
            if (c == '\\') {
                if (!escape(out)) return false;
            } else if (c >= 0x80) {
                if (!utf8(out)) return false;
            } else
                return false; // a control character
            run = at_;
        }
    }

    // nlohmann's number grammar and types: an integer as an unsigned or, when negative, a
    // signed integer as long as it fits, else a double; a fraction or an exponent, a double.
    bool number(Json& out) {
        const char* start = at_;
        const auto digit = [&] { return at_ != end_ && *at_ >= '0' && *at_ <= '9'; };
        const bool negative = at_ != end_ && *at_ == '-';
        if (negative) ++at_;
        if (!digit()) return false;
        std::uint64_t magnitude = 0; // the digits so far, exact while there are at most 19
        const char* digits = at_;
        if (*at_ == '0')
            ++at_;
        else
            while (digit())
                magnitude = magnitude * 10 + static_cast<std::uint64_t>(*at_++ - '0');
        const std::ptrdiff_t integerDigits = at_ - digits;
        std::ptrdiff_t fractionDigits = -1; // none: no fraction
        if (at_ != end_ && *at_ == '.') {
            ++at_;
            if (!digit()) return false;
            const char* fraction = at_;
            while (digit())
                magnitude = magnitude * 10 + static_cast<std::uint64_t>(*at_++ - '0');
            fractionDigits = at_ - fraction;
        }
        bool exponent = false;
        if (at_ != end_ && (*at_ == 'e' || *at_ == 'E')) {
            exponent = true;
            ++at_;
            if (at_ != end_ && (*at_ == '+' || *at_ == '-')) ++at_;
            if (!digit()) return false;
            while (digit())
                ++at_;
        }
        const bool integral = fractionDigits < 0 && !exponent;
        if (integral && integerDigits <= 19 && (!negative || magnitude <= std::uint64_t{1} << 63)) {
            if (negative)
                out = static_cast<Json::number_integer_t>(0 - magnitude);
            else
                out = static_cast<Json::number_unsigned_t>(magnitude);
            return true;
        }
        // A decimal of at most 15 digits without an exponent is the quotient of two doubles
        // held exactly, which one division rounds correctly: strtod's very value.
        if (fractionDigits >= 0 && !exponent && integerDigits + fractionDigits <= 15) {
            static constexpr double kTens[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                               1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
            const double v = static_cast<double>(magnitude) / kTens[fractionDigits];
            out = static_cast<Json::number_float_t>(negative ? -v : v);
            return true;
        }
        if (integral) {
            if (negative) {
                std::int64_t v = 0;
                if (const auto r = std::from_chars(start, at_, v); r.ec == std::errc() && r.ptr == at_) {
                    out = static_cast<Json::number_integer_t>(v);
                    return true;
                }
            } else {
                std::uint64_t v = 0;
                if (const auto r = std::from_chars(start, at_, v); r.ec == std::errc() && r.ptr == at_) {
                    out = static_cast<Json::number_unsigned_t>(v);
                    return true;
                }
            }
        }
        // Correctly rounded, as strtod is; a value beyond range (or one that underflows, where
        // from_chars and strtod part ways) is left to the SAX path.
        double v = 0;
        const auto r = std::from_chars(start, at_, v);
        if (r.ec != std::errc() || r.ptr != at_ || !std::isfinite(v)) return false;
        out = static_cast<Json::number_float_t>(v);
        return true;
    }

    const char* at_;
    const char* end_;
    std::vector<std::vector<Json>> arrays_;
    std::vector<Entries> objects_;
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

std::optional<Json> parseJson(std::string_view text, const std::string& file,
                              std::vector<std::string>& errors) {
    Json doc;
    if (FastReader(text).read(doc)) return doc;
    doc = Json();
    DocumentBuilder builder(doc, text, file, errors);
    if (!Json::sax_parse(text.data(), text.data() + text.size(), &builder)) return std::nullopt;
    if (!builder.repeats().empty()) {
        errors.insert(errors.end(), builder.repeats().begin(), builder.repeats().end());
        return std::nullopt;
    }
    return doc;
}

std::uint64_t hashText(std::uint64_t hash, std::string_view bytes) {
    constexpr std::uint64_t kMul = 0x9E3779B97F4A7C15ull;
    const auto step = [](std::uint64_t h, std::uint64_t word) {
        h = (h ^ word) * kMul;
        return h ^ (h >> 31);
    };
    const auto mix = [&](std::uint64_t word) { hash = step(hash, word); };
    std::size_t i = 0;
    // Four lanes of eight bytes side by side: one chain of multiplies waited on each one before.
    // (Named lanes: an array of them was kept in memory, and ran no faster than one chain.)
    if (bytes.size() >= 64) {
        std::uint64_t a = hash, b = hash ^ 1, c = hash ^ 2, d = hash ^ 3;
        for (; i + 32 <= bytes.size(); i += 32) {
            std::uint64_t words[4];
            std::memcpy(words, bytes.data() + i, 32);
            a = step(a, words[0]);
            b = step(b, words[1]);
            c = step(c, words[2]);
            d = step(d, words[3]);
        }
        mix(a);
        mix(b);
        mix(c);
        mix(d);
    }
    for (; i + 8 <= bytes.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes.data() + i, 8);
        mix(word);
    }
    std::uint64_t tail = 0;
    if (i < bytes.size()) std::memcpy(&tail, bytes.data() + i, bytes.size() - i);
    mix(tail);
    mix(bytes.size());
    return hash;
}

namespace {

// A regular file's bytes, straight into a buffer of its size: not zero-filled first, as a
// string's resize would, and its pages made in one call rather than a fault each (a large
// level is a few hundred pages). False, with errno set, when the file cannot be read.
bool readRegularFile(int fd, std::size_t size, std::unique_ptr<char[]>& bytes, std::size_t& length) {
    bytes.reset(new char[size == 0 ? 1 : size]);
#ifdef MADV_POPULATE_WRITE
    const auto pageSize = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto begin = (reinterpret_cast<std::uintptr_t>(bytes.get()) + pageSize - 1) & ~(pageSize - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(bytes.get()) + size) & ~(pageSize - 1);
    if (end > begin) // only a hint: where the kernel declines, the pages fault in as they are written
        ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
#endif
    length = 0;
    while (length < size) { // what a file grew by since its size was taken is not read, as before
        const ssize_t got = ::read(fd, bytes.get() + length, size - length);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return false;
        if (got == 0) break; // it shrank
        length += static_cast<std::size_t>(got);
    }
    return true;
}

} // namespace

std::optional<Json> readJsonFile(const std::string& path, std::vector<std::string>& errors,
                                 std::uint64_t* textHash) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        errors.push_back(path + ": cannot open the file (" + std::strerror(errno) + ")");
        return std::nullopt;
    }
    struct stat st {};
    std::unique_ptr<char[]> bytes;
    std::size_t length = 0;
    std::string streamed;
    bool read = true;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        read = readRegularFile(fd, static_cast<std::size_t>(st.st_size), bytes, length);
        ::close(fd);
    } else {
        // What is not a regular file, a pipe or a folder, has no size to trust: it is read
        // through a stream buffer.
        ::close(fd);
        std::ifstream in(path, std::ios::binary);
        std::ostringstream buffer;
        buffer << in.rdbuf();
        streamed = std::move(buffer).str();
        read = !in.bad();
    }
    if (!read) {
        errors.push_back(path + ": cannot read the file");
        return std::nullopt;
    }
    const std::string_view text = bytes ? std::string_view(bytes.get(), length) : std::string_view(streamed);
    if (textHash) *textHash = hashText(hashText(*textHash, path), text);
    return parseJson(text, path, errors);
}

namespace {

void release(Json& j, std::size_t depth) {
    if (depth >= kMaxJsonDepth) return;
    if (j.is_array()) {
        auto& items = j.get_ref<Json::array_t&>();
        for (Json& item : items)
            if (item.is_structured()) release(item, depth + 1);
        items.clear();
    } else if (j.is_object()) {
        auto& members = j.get_ref<Json::object_t&>();
        for (auto& member : members)
            if (member.second.is_structured()) release(member.second, depth + 1);
        members.clear();
    }
}

} // namespace

void releaseJson(Json& doc) {
    release(doc, 0);
    doc = nullptr;
}

std::string formatJson(const Json& value) {
    std::string out;
    format(value, 0, 0, true, out);
    out += "\n";
    return out;
}

bool writeJsonFile(const std::string& path, const Json& value, std::vector<std::string>& errors) {
    std::string error;
    if (writeOutputFile(path, formatJson(value), error)) return true;
    errors.push_back(error);
    return false;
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
