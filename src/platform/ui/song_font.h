#pragma once

#include <QFont>

namespace pos {

// The station's Chinese face at a pixel size; fontconfig finds what the
// machine has when 宋体 itself is missing.
inline QFont SongFont(int pixels, bool bold = false) {
    QFont font;
    font.setFamilies({"宋体", "SimSun", "WenQuanYi Zen Hei", "Noto Sans CJK SC"});
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

}  // namespace pos
