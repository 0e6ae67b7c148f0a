/*
 * Turns text into a name in one pass, holding a skipped run as a pending gap that is written only
 * before the next kept character, so none leads or trails.
 */
#include "support/CaseNames.h"

#include <cctype>

std::string caseName(std::string_view text)
{
    std::string name;
    bool gap = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const bool afterWord = i > 0 && std::isalnum(static_cast<unsigned char>(text[i - 1]));
        if (c == '-' && !afterWord && i + 1 < text.size() && std::isdigit(static_cast<unsigned char>(text[i + 1]))) {
            name += gap && !name.empty() ? "_minus" : "minus";
            gap = false;
        } else if (std::isalnum(c)) {
            if (gap && !name.empty()) name += '_';
            name += char(c);
            gap = false;
        } else {
            gap = true;
        }
    }
    return name;
}

std::string caseName(const std::vector<std::string>& words)
{
    std::string text;
    // The space keeps a sign: "a" and "-1" give "a_minus1", while "a-1" gives "a_1".
    for (const std::string& word : words)
        text += word + ' ';
    return caseName(text);
}
