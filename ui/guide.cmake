# SPDX-License-Identifier: GPL-3.0-or-later
# Writes the README's Spanish guide, from its heading up to the next heading of
# the same level, to GUIDE: the program shows it as its help. The README marks
# with comments, which it does not show, where the help shows what the program
# writes at build time: "<!-- esquema NAME -->" the drawing of a circuit, from
# esquema-NAME.png in its resources, and "<!-- definiciones -->" DEFINITIONS,
# the list of the quantities as the analysis window's table defines them.
file(READ "${README}" text)
string(FIND "${text}" "\n## Guía de uso\n" start)
if(start LESS 0)
    message(FATAL_ERROR "${README} has no \"## Guía de uso\" section")
endif()
math(EXPR start "${start} + 1")
string(SUBSTRING "${text}" ${start} -1 rest)
string(FIND "${rest}" "\n## " end)
string(SUBSTRING "${rest}" 0 ${end} guide)
string(REGEX REPLACE "<!-- esquema ([a-z-]+) -->" "![Esquema: \\1](qrc:/esquema-\\1.png)" guide "${guide}")
file(READ "${DEFINITIONS}" definitions)
string(REPLACE "<!-- definiciones -->" "${definitions}" guide "${guide}")
file(WRITE "${GUIDE}" "${guide}\n")
