# Placeholder until the font converter lands: no generated sources yet.
set(ROVAN_FONT_SOURCES "")
