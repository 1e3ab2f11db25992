#include "Dwellbook/connect/desktop_entry.h"

#include <QFile>
#include <vector>

namespace dwellbook::connect {

namespace {

// The general escapes of a string value.
QString unescapeValue(QStringView value) {
  QString out;
  out.reserve(value.size());
  for (qsizetype i = 0; i < value.size(); ++i) {
    const QChar c = value[i];
    if (c != u'\\' || i + 1 == value.size()) {
      out += c;
      continue;
    }
    const QChar next = value[++i];
    switch (next.unicode()) {
      case 's': out += u' '; break;
      case 'n': out += u'\n'; break;
      case 't': out += u'\t'; break;
      case 'r': out += u'\r'; break;
      case '\\': out += u'\\'; break;
      default:  // not a string escape: left for the Exec quoting
        out += c;
        out += next;
    }
  }
  return out;
}

struct Word {
  QString text;
  bool quoted = false;  // field codes are not expanded inside quotes
};

// Splits an Exec line at unquoted spaces; inside double quotes a backslash
// keeps the next character (", `, $ or \) as it is. None for an unclosed
// quote or a line ending in a lone backslash.
std::optional<std::vector<Word>> splitExec(QStringView exec) {
  std::vector<Word> words;
  std::optional<Word> word;
  bool inQuotes = false;
  for (qsizetype i = 0; i < exec.size(); ++i) {
    const QChar c = exec[i];
    if (inQuotes) {
      if (c == u'"') {
        inQuotes = false;
      } else if (c == u'\\') {
        if (++i == exec.size()) return std::nullopt;
        word->text += exec[i];
      } else {
        word->text += c;
      }
    } else if (c == u' ' || c == u'\t') {
      if (word) words.push_back(std::move(*word));
      word.reset();
    } else {
      if (!word) word = Word{};
      if (c == u'"') {
        inQuotes = true;
        word->quoted = true;
      } else {
        word->text += c;
      }
    }
  }
  if (inQuotes) return std::nullopt;
  if (word) words.push_back(std::move(*word));
  return words;
}

}  // namespace

std::optional<DesktopEntry> readDesktopEntry(const std::filesystem::path& path) {
  QFile file(QString::fromStdString(path.string()));
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  DesktopEntry entry;
  entry.location = path;
  bool inGroup = false;
  bool sawGroup = false;
  while (!file.atEnd()) {
    const QString line = QString::fromUtf8(file.readLine()).trimmed();
    if (line.isEmpty() || line.startsWith(u'#')) continue;
    if (line.startsWith(u'[')) {
      inGroup = line == u"[Desktop Entry]";
      sawGroup = sawGroup || inGroup;
      continue;
    }
    if (!inGroup) continue;
    const qsizetype eq = line.indexOf(u'=');
    if (eq < 0) continue;
    const QStringView key = QStringView(line).left(eq).trimmed();
    const QString value = unescapeValue(QStringView(line).mid(eq + 1).trimmed());
    if (key == u"Exec") entry.exec = value;
    else if (key == u"TryExec") entry.tryExec = value;
    else if (key == u"Name") entry.name = value;
    else if (key == u"Icon") entry.icon = value;
    else if (key == u"Hidden") entry.hidden = value == u"true";
  }
  if (!sawGroup || entry.exec.isEmpty()) return std::nullopt;
  return entry;
}

std::optional<QStringList> openFileCommand(const DesktopEntry& entry, const QString& file) {
  const auto words = splitExec(entry.exec);
  if (!words || words->empty()) return std::nullopt;
  QStringList command;
  bool placedFile = false;
  for (const Word& word : *words) {
    if (word.quoted || !word.text.contains(u'%')) {
      command << word.text;
      continue;
    }
    // A field code stands alone as a word; %% and codes inside a word are
    // expanded in place.
    if (word.text.size() == 2) {
      switch (word.text[1].unicode()) {
        case 'f': case 'F': case 'u': case 'U':
          command << file;
          placedFile = true;
          continue;
        case 'i':
          if (!entry.icon.isEmpty()) command << QStringLiteral("--icon") << entry.icon;
          continue;
        case 'd': case 'D': case 'n': case 'N': case 'v': case 'm':
          continue;  // deprecated: dropped
        default:
          break;
      }
    }
    QString text;
    for (qsizetype i = 0; i < word.text.size(); ++i) {
      const QChar c = word.text[i];
      if (c != u'%' || i + 1 == word.text.size()) {
        text += c;
        continue;
      }
      switch (word.text[++i].unicode()) {
        case '%': text += u'%'; break;
        case 'c': text += entry.name; break;
        case 'k': text += QString::fromStdString(entry.location.string()); break;
        default: break;  // any other code inside a word expands to nothing
      }
    }
    command << text;
  }
  if (command.isEmpty() || command.front().isEmpty()) return std::nullopt;
  if (!placedFile) command << file;
  return command;
}

}  // namespace dwellbook::connect
