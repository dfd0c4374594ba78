#include "app/file_dialogs.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>

#include <utility>
#include <vector>

#include "app/message_box.h"

namespace {
struct FilterEntry {
    QString Description;   // without its pattern list
    QStringList Patterns;  // both cases, "*.par", "*.PAR"
};

std::vector<FilterEntry> ParseFilter(std::string_view Filter) {
    const QStringList parts = QString::fromUtf8(Filter.data(), static_cast<qsizetype>(Filter.size())).split(u'|');
    static const QRegularExpression trailingList(QStringLiteral("\\s*\\(([^()]*)\\)\\s*$"));
    std::vector<FilterEntry> entries;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        FilterEntry entry;
        QString description = parts[i];
        QStringList patterns = parts[i + 1].split(u';', Qt::SkipEmptyParts);
        const QRegularExpressionMatch shown = trailingList.match(description);
        if (shown.hasMatch()) {
            patterns += shown.captured(1).split(u' ', Qt::SkipEmptyParts);
            description.truncate(shown.capturedStart());
        }
        for (const QString& p : patterns)
            for (const QString& cased : {p.trimmed().toLower(), p.trimmed().toUpper()})
                if (!cased.isEmpty() && !entry.Patterns.contains(cased)) entry.Patterns << cased;
        entry.Description = description.trimmed();
        entries.push_back(std::move(entry));
    }
    return entries;
}

QString NameFilter(const FilterEntry& Entry) {
    return Entry.Description + QStringLiteral(" (") + Entry.Patterns.join(u' ') + u')';
}

// "par" for "*.par"; empty for a pattern that names no one extension.
QString SuffixOf(const QStringList& Patterns) {
    for (const QString& p : Patterns)
        if (p.startsWith(QLatin1String("*.")) && p.indexOf(u'*', 2) < 0 && !p.contains(u'?')) return p.mid(2).toLower();
    return {};
}

const FilterEntry* EntryNamed(const std::vector<FilterEntry>& Entries, const QString& Name) {
    for (const FilterEntry& e : Entries)
        if (NameFilter(e) == Name) return &e;
    return Entries.empty() ? nullptr : &Entries.front();
}

// The shared dialog stands over the tool's window while it runs, not over
// the main window behind it, and above a window that stays on top of the
// others (an editor) when one is shown.
class OverWindow {
public:
    OverWindow(QFileDialog& Dialog, QWidget* Over)
        : dialog_(Dialog), owner_(Dialog.parentWidget()), flags_(Dialog.windowFlags()) {
        QWidget* over = DialogOwner(Over ? Over : owner_.data());
        Qt::WindowFlags flags = flags_;
        flags.setFlag(Qt::WindowStaysOnTopHint, over && StaysOnTop(*over));
        if (over != owner_ || flags != flags_) dialog_.setParent(over, flags);
    }
    ~OverWindow() {
        if (dialog_.parentWidget() != owner_ || dialog_.windowFlags() != flags_) dialog_.setParent(owner_, flags_);
    }
    OverWindow(const OverWindow&) = delete;
    OverWindow& operator=(const OverWindow&) = delete;

private:
    QFileDialog& dialog_;
    QPointer<QWidget> owner_;
    Qt::WindowFlags flags_;
};

// The name completion's list goes with the dialog: Enter can close the
// dialog while the list is open, and a folder listed after the dialog closed
// would open it again. The edit takes its completion back when it next gets
// the focus.
void CloseCompletion(QFileDialog& Dialog) {
    for (QLineEdit* edit : Dialog.findChildren<QLineEdit*>())
        if (QCompleter* completer = edit->completer()) {
            completer->popup()->hide();
            completer->setWidget(nullptr);
        }
}

bool MatchesAny(const std::vector<FilterEntry>& Entries, const QString& FileName) {
    for (const FilterEntry& e : Entries)
        for (const QString& p : e.Patterns)
            if (QDir::match(p, FileName)) return true;
    return false;
}
}  // namespace

QStringList DialogNameFilters(std::string_view Filter) {
    QStringList filters;
    for (const FilterEntry& e : ParseFilter(Filter)) filters << NameFilter(e);
    return filters;
}

std::optional<std::filesystem::path> RunFileDialog(QFileDialog& Dialog, std::string_view Filter, QWidget* Over) {
    const std::vector<FilterEntry> entries = ParseFilter(Filter);
    const bool save = Dialog.acceptMode() == QFileDialog::AcceptSave;
    Dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    Dialog.setOption(QFileDialog::DontConfirmOverwrite, save);
    Dialog.setNameFilters(DialogNameFilters(Filter));
    // The extension follows the filter chosen when the dialog closes, below.
    Dialog.setDefaultSuffix({});
    const OverWindow over(Dialog, Over);
    const QStringList chosen = Dialog.exec() == QDialog::Accepted ? Dialog.selectedFiles() : QStringList();
    CloseCompletion(Dialog);
    if (chosen.isEmpty() || chosen.front().isEmpty()) return std::nullopt;
    QString path = QFileInfo(chosen.front()).absoluteFilePath();
    if (save && !MatchesAny(entries, QFileInfo(path).fileName())) {
        const FilterEntry* entry = EntryNamed(entries, Dialog.selectedNameFilter());
        const QString suffix = entry ? SuffixOf(entry->Patterns) : QString();
        if (!suffix.isEmpty()) path += u'.' + suffix;
    }
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}
