// A chart style: a few rules per layer of vector data saying what is drawn
// and how, read from a small text file. Two are built in (land for
// OpenStreetMap, sea for S-57 charts); a user's own file is read the same.
// No drawing and no GDAL here: the chart maker asks the rules.
//
//   # comment
//   set shallow 10                  a setting, named in conditions
//   LAYER [CONDITION...] : DRAWING
//
// CONDITION: KEY=V1,V2 (a field or OpenStreetMap tag with one of the
// values; KEY=* any value), KEY!=V1,V2, KEY<N, KEY<=N, KEY>N, KEY>=N (N a
// number or a setting). The key ppm is the map's pixels per minute of
// latitude, so a rule can be kept for large scales.
// DRAWING: fill solid|dots|sparse|lines|grid|forest, line WIDTH [dash ON OFF],
// symbol buoy|beacon|light|dot|town, label FIELD [large], figure FIELD.
#pragma once

#include <string>
#include <utility>
#include <vector>

enum class ChartDraw { Fill, Line, Symbol, Label, Figure };
enum class ChartPattern { Solid, Dots, Sparse, Lines, Grid, Forest };
enum class ChartSymbol { Buoy, Beacon, Light, Dot, Town };
enum class ChartTest { Equal, NotEqual, Less, LessEqual, Greater, GreaterEqual };

struct ChartCondition {
    std::string key;
    ChartTest test = ChartTest::Equal;
    std::vector<std::string> values;   // Equal, NotEqual; "*" is any value
    std::string number;                // the comparisons: a number or a setting's name
    double limit = 0;                  // number, resolved once the settings are known
};

struct ChartRule {
    std::string layer;
    std::vector<ChartCondition> conditions;
    ChartDraw draw = ChartDraw::Line;
    ChartPattern pattern = ChartPattern::Solid;
    ChartSymbol symbol = ChartSymbol::Dot;
    double width = 1, dashOn = 0, dashOff = 0;
    std::string field;
    bool large = false;   // a label in the large font
    int line = 0;         // in the style file, for messages
};

struct ChartStyle {
    std::string name;
    std::vector<ChartRule> rules;
    std::vector<std::pair<std::string, double>> settings;
};

// The names of the built-in styles, for --help and messages.
std::vector<std::string> chart_style_builtin_names();
// Parses a style's text; false with "NAME:LINE: reason" in *error.
bool chart_style_parse(const std::string& text, const std::string& name, ChartStyle* style, std::string* error);
// A built-in style by name, else the file of that path.
bool chart_style_load(const std::string& nameOrPath, ChartStyle* style, std::string* error);
// Sets a setting (a command line's --shallow), then puts every condition's
// number in place; false when a condition names no setting there is.
bool chart_style_resolve(ChartStyle* style, const std::vector<std::pair<std::string, double>>& overrides,
                         std::string* error);
// The rules' layers, each once, in the order first named.
std::vector<std::string> chart_style_layers(const ChartStyle& style);
