/*
 * Shows the program's "text (patterns)|patterns" filters in a QFileDialog and runs it. Patterns
 * lists a filter's patterns, and NameFilterOf puts them after the filter's text. ChooseFile uses
 * both for the dialog's name filter and the patterns for its default suffix. It lends the dialog
 * to Owner while exec runs, then hands it back to its former parent.
 */
#include "app/file_dialog.h"

#include <QFile>
#include <QFileDialog>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

namespace {
// Patterns come from inside the brackets and from after the bar, split on blanks or semicolons,
// and each is added in lower then upper case, once only: "Logs (*.log)|*.LOG" gives *.log, *.LOG.
QStringList Patterns(std::string_view Filter) {
    const size_t open = Filter.find('(');
    const size_t close = Filter.find(')', open);
    const size_t bar = Filter.find('|');
    QString listed;
    if (open != std::string_view::npos && close != std::string_view::npos)
        listed = QString::fromUtf8(Filter.substr(open + 1, close - open - 1));
    if (bar != std::string_view::npos) listed += QLatin1Char(' ') + QString::fromUtf8(Filter.substr(bar + 1));
    QStringList patterns;
    for (const QString& p : listed.split(QRegularExpression(QStringLiteral("[ ;]")), Qt::SkipEmptyParts))
        for (const QString& variant : {p.toLower(), p.toUpper()})
            if (!patterns.contains(variant)) patterns << variant;
    return patterns;
}
}  // namespace

QString NameFilterOf(std::string_view Filter) {
    std::string_view text = Filter.substr(0, std::min(Filter.find('('), Filter.find('|')));
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return QString::fromUtf8(text) + QStringLiteral(" (") + Patterns(Filter).join(QLatin1Char(' ')) +
           QLatin1Char(')');
}

std::optional<std::filesystem::path> ChooseFile(QFileDialog& Dialog, std::string_view Filter, QWidget& Owner) {
    const QString filter = NameFilterOf(Filter);
    Dialog.setNameFilter(filter);
    Dialog.selectNameFilter(filter);
    const QStringList patterns = Patterns(Filter);
    const QString first = patterns.isEmpty() ? QString() : patterns.first();
    // The suffix is everything after the first pattern's first dot: "*.log" gives "log", and no
    // patterns give an empty suffix.
    Dialog.setDefaultSuffix(first.section(QLatin1Char('.'), 1));
    Dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    // Lent to the owner while it is shown.
    QWidget* home = Dialog.parentWidget();
    // The current flags are passed on because setParent alone would reset them.
    Dialog.setParent(&Owner, Dialog.windowFlags());
    const int result = Dialog.exec();
    Dialog.setParent(home, Dialog.windowFlags());
    if (result != QDialog::Accepted) return std::nullopt;
    const QStringList chosen = Dialog.selectedFiles();
    if (chosen.isEmpty()) return std::nullopt;
    return std::filesystem::path(QFile::encodeName(chosen.first()).toStdString());
}
