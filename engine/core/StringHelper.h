// Text and path operations used on file names and content-file lines. File
// names use '/' only; an extension runs from the last '.' of the whole text.
#pragma once

#include <string>
#include <vector>

namespace Tavrin {

class PropertyList;

class StringHelper {
public:
    // Decimals of floatToStr when none are given.
    static const int mDefaultFloatToStrPrecision = 8;

    static std::string cleanLineEnding(std::string const& s);
    static std::string getExtension(std::string const& s);
    static std::string removeExtension(std::string const& s);
    static std::string changeExtension(std::string const& s, std::string const& ext);
    static std::string getPath(std::string const& s);
    static std::string removePath(std::string const& s);
    static std::string removeLastPathComponent(std::string const& s);
    static std::string appendPath(std::string const& a, std::string const& b);
    static bool stringContains(std::string const& s, std::string const& part);
    static std::string toLower(std::string const& s);
    static std::vector<std::string>& split(std::string const& s, char separator,
                                           std::vector<std::string>& pieces);
    static std::vector<std::string> split(std::string const& s, char separator);
    static std::string formatString(std::string const& templateText, PropertyList const& values);
    static float strToFloat(std::string const& s);
    static std::string floatToStr(float value, int precision = mDefaultFloatToStrPrecision);
};

} // namespace Tavrin
