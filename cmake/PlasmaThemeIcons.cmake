# cmake -DSTATUS_ICONS=DIR -DOUTPUT=FILE -P PlasmaThemeIcons.cmake
#
# Writes the tray icons as Plasma's desktop theme holds tray icons: one SVG,
# icons/corvel.svg, with each icon an element named after it. Plasma 5 draws a
# status item's icon at the screen's scale only when it finds the name there
# (or in the global icon theme); an icon from the item's own theme folder, or
# an image the item sends, it draws at scale 1, blurred at scale 2.
#
# Each icon keeps its 24-unit square (an invisible rect gives the element its
# bounds) and is set apart from the next; the one colour scheme style comes
# first, so that Plasma recolours the symbolic icons as it does its own.
file(GLOB icons "${STATUS_ICONS}/*.svg")
list(SORT icons)
set(elements "")
set(x 0)
foreach(icon IN LISTS icons)
    get_filename_component(name "${icon}" NAME_WE)
    file(READ "${icon}" svg)
    # What lies between <svg ...> and </svg>, without its own style.
    string(REGEX REPLACE "^.*<svg[^>]*>" "" svg "${svg}")
    string(REGEX REPLACE "</svg>.*$" "" svg "${svg}")
    string(REGEX REPLACE "<style[^<]*</style>" "" svg "${svg}")
    string(APPEND elements
           "  <g id=\"${name}\" transform=\"translate(${x} 0)\">\n"
           "    <rect width=\"24\" height=\"24\" fill=\"#000\" opacity=\"0\"/>${svg}  </g>\n")
    math(EXPR x "${x} + 32")
endforeach()
set(content "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"${x}\" height=\"24\" viewBox=\"0 0 ${x} 24\">\n")
string(APPEND content
       "  <style id=\"current-color-scheme\" type=\"text/css\">.ColorScheme-Text { color: #232629; }</style>\n"
       "${elements}</svg>\n")
file(WRITE "${OUTPUT}.new" "${content}")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
