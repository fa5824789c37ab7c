/*
 * Turns message text into the small HTML subset that styled and rich text items draw. Each
 * function that builds markup sends its message text through appendEscaped and writes only its own
 * tags around the result, so the order is always escape first, then wrap. A caller-held flag
 * travels through those calls and decides which spaces must become non-breaking. Structured
 * answers are split into blocks first, and each block is then styled on its own.
 */
#include "workspace/viewmodels/conversation/message_body_format.h"

#include <QColor>
#include <QVariantMap>

#include "core/models/mention_spans.h"
#include "core/models/structured_markdown.h"
#include "workspace/viewmodels/common/qt_text.h"

namespace velnor::message_body {

namespace {

// `afterSpace` is both input and output: it says whether the last character written was a space or
// line break, so a run of spaces split over two calls still survives. "a " followed by " b" gives
// "a &nbsp;b".
void appendEscaped(QString& out, std::string_view text, bool& afterSpace) {
    for (const QChar c : toQString(text)) {
        const bool space = c == u' ';
        if (c == u'&')
            out += QStringLiteral("&amp;");
        else if (c == u'<')
            out += QStringLiteral("&lt;");
        else if (c == u'>')
            out += QStringLiteral("&gt;");
        else if (c == u'"')
            out += QStringLiteral("&quot;");
        else if (c == u'\r')
            continue;
        else if (c == u'\n')
            out += QStringLiteral("<br>");  // styled text reads a line feed as a space
        else if (space && afterSpace)
            out += QStringLiteral("&nbsp;");
        else
            out += c;
        // Stays true after a non-breaking space, so "a   b" becomes "a &nbsp;&nbsp;b". A dropped
        // carriage return never gets here and leaves the flag as it was.
        afterSpace = space || c == u'\n';
    }
}

}  // namespace

QString escaped(std::string_view text) {
    QString out;
    bool afterSpace = true;  // a leading space would be dropped too
    appendEscaped(out, text, afterSpace);
    return out;
}

QVariantList structuredBlocks(std::string_view text) {
    namespace md = structured_markdown;
    QVariantList list;
    const auto blocks = md::parse(text);
    list.reserve(static_cast<qsizetype>(blocks.size()));
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const auto& block = blocks[i];
        // The keys are the names that readers of the map look up, so renaming one here breaks them
        // without a compile error.
        list.append(QVariantMap{{"kind", int(block.kind)},
                                {"kindName", QString::fromUtf8(md::kindName(block.kind))},
                                {"marker", toQString(block.marker)},
                                {"text", toQString(block.text)},
                                {"styledText", blockStyledText(block.text)},
                                {"extraTopPadding", md::extraTopPadding(i, block.kind)}});
    }
    return list;
}

QString blockStyledText(std::string_view text) {
    QString styled;
    // Declared outside the loop because a tag between two runs does not separate their spaces.
    bool afterSpace = true;
    for (const auto& run : structured_markdown::inlineRuns(text)) {
        // Strong runs of a structured answer are semibold, not bold.
        if (run.isBold)
            styled += QStringLiteral("<span style=\"font-weight:600\">");
        appendEscaped(styled, run.text, afterSpace);
        if (run.isBold)
            styled += QStringLiteral("</span>");
    }
    return styled;
}

// Both colours go into the style unescaped, through a single arg call, so a "%2" inside `chipInk`
// would not be replaced by the fill.
QString mentionRichText(std::string_view text, const std::vector<MessageMention>& mentions,
                        const QString& chipInk, const QString& chipFill) {
    // The colours are the caller's own, never taken from the text.
    const QString chip =
        QStringLiteral("<span style=\"font-weight:500; color:%1; background-color:%2\">")
            .arg(chipInk, chipFill);
    QString out;
    bool afterSpace = true;
    for (const auto& span : mentionSpans(text, mentions)) {
        if (span.isMention)
            out += chip;
        appendEscaped(out, span.text, afterSpace);
        if (span.isMention)
            out += QStringLiteral("</span>");
    }
    return out;
}

QString leadingHandleRichText(std::string_view text) {
    const auto space = text.find(' ');
    // "@ann hi" passes with `space` at 4; "@ann" alone has no space and gives an empty string.
    if (!text.starts_with('@') || space == std::string_view::npos)
        return {};
    // The chip's fill: sRGB 0.81, 0.90, 0.98.
    static const QString chipFill = QColor::fromRgbF(0.81f, 0.90f, 0.98f).name();
    QString out =
        QStringLiteral("<span style=\"background-color:%1; font-weight:500\">&nbsp;").arg(chipFill);
    // The handle is cut before the first space, so this starting value has no effect on it.
    bool afterSpace = false;
    appendEscaped(out, text.substr(0, space), afterSpace);
    out += QStringLiteral("&nbsp;</span>&nbsp;");
    afterSpace = true;  // the rest's own leading spaces are kept
    // The separating space is skipped, as the non-breaking one after the chip replaces it. If it
    // was the last character, the rest is empty and nothing is added.
    appendEscaped(out, text.substr(space + 1), afterSpace);
    return out;
}

}  // namespace velnor::message_body
