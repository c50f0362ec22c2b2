// Chart styles: the rule lines parsed into records, the built-in styles
// (data/styles/*.style, built into the program so --style land works from
// any folder) and the settings the conditions name.
#include "map/chart_style.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

// Written by the build from data/styles (chart_styles_data.cpp).
struct ChartBuiltinStyle {
    const char* name;
    const char* text;
};
extern const ChartBuiltinStyle CHART_BUILTIN_STYLES[];
extern const size_t CHART_BUILTIN_STYLE_COUNT;

namespace {

// Enum values are held as int so that one lookup and one list of choices serve both the patterns
// and the symbols. The caller casts the int back to the enum whose table it searched.
struct Named {
    const char* name;
    int value;
};

constexpr Named PATTERNS[] = {
    {"solid", static_cast<int>(ChartPattern::Solid)}, {"dots", static_cast<int>(ChartPattern::Dots)},
    {"sparse", static_cast<int>(ChartPattern::Sparse)}, {"lines", static_cast<int>(ChartPattern::Lines)},
    {"grid", static_cast<int>(ChartPattern::Grid)},   {"forest", static_cast<int>(ChartPattern::Forest)},
};
constexpr Named SYMBOLS[] = {
    {"buoy", static_cast<int>(ChartSymbol::Buoy)}, {"beacon", static_cast<int>(ChartSymbol::Beacon)},
    {"light", static_cast<int>(ChartSymbol::Light)}, {"dot", static_cast<int>(ChartSymbol::Dot)},
    {"town", static_cast<int>(ChartSymbol::Town)},
};

// Compares whole words with case counting, and leaves *value untouched when nothing matches.
template <size_t N>
bool lookup(const Named (&table)[N], const std::string& word, int* value)
{
    for (const Named& n : table)
        if (word == n.name) {
            *value = n.value;
            return true;
        }
    return false;
}

// Joins the names with commas for an error message, so a name added to a table shows up there by
// itself.
template <size_t N>
std::string choices(const Named (&table)[N])
{
    std::string out;
    for (const Named& n : table) out += (out.empty() ? "" : ", ") + std::string(n.name);
    return out;
}

// The whole word must be a finite number: "10m" stops strtod before the end, and "1e999" sets
// errno. *v is written even when the result is false, so a caller must not use it then.
bool number_of(const std::string& text, double* v)
{
    char* end = nullptr;
    // strtod sets errno on a range error but never clears it, so an old value would refuse a good
    // number.
    errno = 0;
    *v = strtod(text.c_str(), &end);
    return !text.empty() && *end == '\0' && errno == 0 && std::isfinite(*v);
}

// Empty parts in the middle are kept, but a separator at the end adds none: "a,,b" gives three
// parts and "a," gives one.
std::vector<std::string> split(const std::string& text, char by)
{
    std::vector<std::string> out;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, by)) out.push_back(part);
    return out;
}

// KEY=V1,V2, KEY!=..., KEY<N and the others; the longest operator first.
bool condition_parse(const std::string& word, ChartCondition* c, std::string* reason)
{
    struct Operator {
        const char* text;
        ChartTest test;
    };
    constexpr Operator OPERATORS[] = {{"!=", ChartTest::NotEqual}, {"<=", ChartTest::LessEqual},
                                      {">=", ChartTest::GreaterEqual}, {"=", ChartTest::Equal},
                                      {"<", ChartTest::Less},         {">", ChartTest::Greater}};
    size_t at = std::string::npos;
    const Operator* found = nullptr;
    // The operator furthest to the left wins, and the longer one where two start together. In
    // "depth<=10" both "<" and "<=" are found at 5 and "=" at 6, so "<=" is taken and the key is
    // "depth". The order of the table does not matter.
    for (const Operator& o : OPERATORS) {
        size_t p = word.find(o.text);
        // p equals at only once an operator was found, since at starts as npos, so found is not
        // null when its length is asked for.
        if (p != std::string::npos && (p < at || (p == at && strlen(o.text) > strlen(found->text)))) {
            at = p;
            found = &o;
        }
    }
    // An operator at position 0 would leave the key empty.
    if (!found || at == 0) {
        *reason = "'" + word + "' is no condition (KEY=VALUE, KEY<NUMBER, ...)";
        return false;
    }
    c->key = word.substr(0, at);
    c->test = found->test;
    std::string rest = word.substr(at + strlen(found->text));
    if (rest.empty()) {
        *reason = "'" + word + "' compares with nothing";
        return false;
    }
    // A comparison keeps its right side as text, because it may name a setting that is defined
    // further down or overridden later. chart_style_resolve turns it into limit.
    if (c->test == ChartTest::Equal || c->test == ChartTest::NotEqual) c->values = split(rest, ',');
    else c->number = rest;
    return true;
}

// Takes the words after the ':'. Each branch sets used to the number of words it consumed, and
// whatever is left over is an error.
bool drawing_parse(const std::vector<std::string>& w, ChartRule* r, std::string* reason)
{
    auto positive = [&](size_t i, double* out) {
        if (i >= w.size() || !number_of(w[i], out) || *out <= 0) {
            *reason = "'" + w[0] + "' needs a number above 0" + (i < w.size() ? ", not '" + w[i] + "'" : "");
            return false;
        }
        return true;
    };
    size_t used = 1;
    int v = 0;
    // This test has to come first, as the branches below and the message in positive read w[0].
    if (w.empty()) {
        *reason = "no drawing after ':'";
        return false;
    } else if (w[0] == "fill") {
        r->draw = ChartDraw::Fill;
        if (w.size() < 2 || !lookup(PATTERNS, w[1], &v)) {
            *reason = "fill needs a pattern (" + choices(PATTERNS) + ")";
            return false;
        }
        r->pattern = static_cast<ChartPattern>(v);
        used = 2;
    } else if (w[0] == "line") {
        r->draw = ChartDraw::Line;
        if (!positive(1, &r->width)) return false;
        used = 2;
        if (w.size() > 2 && w[2] == "dash") {
            if (!positive(3, &r->dashOn) || !positive(4, &r->dashOff)) return false;
            used = 5;
        }
    } else if (w[0] == "symbol") {
        r->draw = ChartDraw::Symbol;
        if (w.size() < 2 || !lookup(SYMBOLS, w[1], &v)) {
            *reason = "symbol needs a name (" + choices(SYMBOLS) + ")";
            return false;
        }
        r->symbol = static_cast<ChartSymbol>(v);
        used = 2;
    } else if (w[0] == "label" || w[0] == "figure") {
        r->draw = w[0] == "label" ? ChartDraw::Label : ChartDraw::Figure;
        if (w.size() < 2) {
            *reason = w[0] + " needs the field it shows";
            return false;
        }
        r->field = w[1];
        used = 2;
        if (w.size() > 2 && w[2] == "large") {
            r->large = true;
            used = 3;
        }
    } else {
        *reason = "unknown drawing '" + w[0] + "' (fill, line, symbol, label, figure)";
        return false;
    }
    if (used < w.size()) {
        *reason = "'" + w[used] + "' after the drawing is not understood";
        return false;
    }
    return true;
}

}  // namespace

std::vector<std::string> chart_style_builtin_names()
{
    std::vector<std::string> out;
    for (size_t i = 0; i < CHART_BUILTIN_STYLE_COUNT; ++i) out.emplace_back(CHART_BUILTIN_STYLES[i].name);
    return out;
}

// Works line by line and stops at the first error. *style is cleared at the start, so after a
// failure it holds only what came before the bad line.
bool chart_style_parse(const std::string& text, const std::string& name, ChartStyle* style, std::string* error)
{
    *style = ChartStyle{};
    style->name = name;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        // Blank and comment lines count too, so the number matches the line in the file.
        ++number;
        std::string reason;
        auto fail = [&](const std::string& why) {
            *error = name + ":" + std::to_string(number) + ": " + why;
            return false;
        };
        // A '#' starts a comment even inside a word, so no key or value can contain one.
        size_t hash = line.find('#');
        if (hash != std::string::npos) line.erase(hash);
        // Splitting at white space also drops the carriage return of files with CRLF line ends.
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string word; words >> word;) w.push_back(word);
        if (w.empty()) continue;
        if (w[0] == "set") {
            double v = 0;
            if (w.size() != 3 || !number_of(w[2], &v)) return fail("a setting is 'set NAME NUMBER'");
            // A name set twice is stored twice; chart_style_resolve lets the last one win.
            style->settings.emplace_back(w[1], v);
            continue;
        }
        ChartRule r;
        r.line = number;
        r.layer = w[0];
        size_t i = 1;
        // The ':' must stand as a word of its own. In "depth<5:" it would become part of the
        // condition's number.
        for (; i < w.size() && w[i] != ":"; ++i) {
            ChartCondition c;
            if (!condition_parse(w[i], &c, &reason)) return fail(reason);
            r.conditions.push_back(c);
        }
        if (i == w.size()) return fail("a rule is 'LAYER [CONDITION...] : DRAWING' and this one has no ':'");
        if (!drawing_parse(std::vector<std::string>(w.begin() + static_cast<long>(i) + 1, w.end()), &r, &reason))
            return fail(reason);
        style->rules.push_back(r);
    }
    if (style->rules.empty()) {
        *error = name + ": the style has no rules";
        return false;
    }
    return true;
}

// Built-in names are tried first, so a file called "land" in the current folder is reached only as
// "./land".
bool chart_style_load(const std::string& nameOrPath, ChartStyle* style, std::string* error)
{
    for (size_t i = 0; i < CHART_BUILTIN_STYLE_COUNT; ++i)
        if (nameOrPath == CHART_BUILTIN_STYLES[i].name)
            return chart_style_parse(CHART_BUILTIN_STYLES[i].text, nameOrPath, style, error);
    FILE* f = fopen(nameOrPath.c_str(), "rb");
    if (!f) {
        std::string names;
        for (const std::string& n : chart_style_builtin_names()) names += (names.empty() ? "" : ", ") + n;
        *error = nameOrPath + ": " + strerror(errno) + " (the built-in styles are " + names + ")";
        return false;
    }
    std::string text;
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, f)) > 0;) text.append(buffer, n);
    // fread returns 0 both at the end and on an error. The stream has to be asked which it was
    // before it is closed.
    bool readFault = ferror(f) != 0;
    fclose(f);
    if (readFault) {
        *error = nameOrPath + ": can't read it";
        return false;
    }
    return chart_style_parse(text, nameOrPath, style, error);
}

bool chart_style_resolve(ChartStyle* style, const std::vector<std::pair<std::string, double>>& overrides,
                         std::string* error)
{
    // Overrides go in before any condition is resolved, so the limits below see the new values. A
    // name the style does not set is added as a new setting.
    for (const auto& o : overrides) {
        bool found = false;
        for (auto& s : style->settings)
            if (s.first == o.first) {
                s.second = o.second;
                found = true;
            }
        if (!found) style->settings.push_back(o);
    }
    for (ChartRule& r : style->rules)
        for (ChartCondition& c : r.conditions) {
            // An empty number marks an Equal or NotEqual condition, which has no limit. A literal
            // number goes straight into limit and is tried before the settings, so a setting named
            // "10" is never looked up.
            if (c.number.empty() || number_of(c.number, &c.limit)) continue;
            bool found = false;
            // The search runs to the end, so the last of several settings with one name counts.
            // c.number stays as text, which lets a later call with other overrides work out the
            // limits afresh.
            for (const auto& s : style->settings)
                if (s.first == c.number) {
                    c.limit = s.second;
                    found = true;
                }
            if (!found) {
                *error = style->name + ":" + std::to_string(r.line) + ": '" + c.number +
                         "' is neither a number nor a setting of the style";
                return false;
            }
        }
    return true;
}

std::vector<std::string> chart_style_layers(const ChartStyle& style)
{
    std::vector<std::string> out;
    for (const ChartRule& r : style.rules) {
        bool seen = false;
        for (const std::string& l : out) seen = seen || l == r.layer;
        if (!seen) out.push_back(r.layer);
    }
    return out;
}
