// The keys page (Help, Keys...): every key of the current view and of the
// program, in a list the user scrolls.
#pragma once

#include <string>
#include <vector>

struct AppContext;

// The rows of the page for the current view, as the list shows them.
std::vector<std::string> keys_page_rows(AppContext* ctx);
void keys_page(AppContext* ctx);
