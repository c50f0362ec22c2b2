// Drawing pieces shared by the window kit: the saved drawing state, frames,
// dotted focus frames, labels with '&' hot letters and the push button.
// Frames are drawn with filled rectangles and points so that a line style a
// caller left behind never dashes them.
#pragma once

#include <string>
#include <vector>

// The window kit draws in the large font; lists and the key bar in the small one.
constexpr int UI_FONT = 0x0A0B;
constexpr int UI_SMALL_FONT = 0x0808;
// Rows of a window's title bar; a dialog's items are placed below it.
constexpr int UI_TITLE_HEIGHT = 13;

// Saves colour, rule and font on entry and gives them back on exit, so a
// dialog or menu leaves the caller's drawing state as it found it.
struct UiDrawState {
    int color, rule, font;
    UiDrawState();
    ~UiDrawState();
    UiDrawState(const UiDrawState&) = delete;
    UiDrawState& operator=(const UiDrawState&) = delete;
};

// Enter on either keyboard block, and Ctrl-M: every key whose character is CR.
inline bool ui_is_enter(int key) { return (key & 0xFF) == 0x0D; }

// A label without its '&' and the index of the hot letter in it (-1: none).
// "&&" stands for a literal '&'.
struct HotLabel {
    std::string text;
    int hot = -1;
};
HotLabel hot_label(const char* label);
// The hot letter folded to lower case, 0 when the label has none.
int hot_letter(const char* label);

void ui_fill(int x1, int y1, int x2, int y2, int color);
void ui_frame(int x1, int y1, int x2, int y2, int color);
void ui_dotted_frame(int x1, int y1, int x2, int y2, int color);

// Text in the current font with the labels' rule: `color` 1 is black on
// white, 0 white on black (glyph cells are opaque).
void ui_text(int x, int y, const std::string& text, int color);
// The same, cut to the characters that fit in maxWidth pixels.
void ui_text_clipped(int x, int y, const std::string& text, int maxWidth, int color);
int ui_text_width(const std::string& text);
// A label with its hot letter underlined; returns its width in pixels.
int ui_hot_text(int x, int y, const char* label, int color);
int ui_hot_width(const char* label);

// Splits at every `sep`; an empty text gives one empty piece.
std::vector<std::string> ui_split(const char* text, char sep);

// A push button: frame, centred label, a dotted frame inside when focused.
void ui_button(int x, int y, int w, int h, const char* label, bool focused);
