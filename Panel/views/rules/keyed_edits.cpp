/*
 * Computes the row edits in two passes over rows, a working copy of from. Each edit is applied to
 * rows as soon as it is recorded, so every index refers to the list as it stands after the earlier
 * edits.
 */
#include "Panel/views/rules/keyed_edits.h"

#include <QSet>

namespace panel::views {

QList<RowEdit> keyedEdits(const QStringList& from, const QStringList& to) {
  QList<RowEdit> edits;
  if (from == to) return edits;
  const QSet<QString> kept(to.begin(), to.end());
  const QSet<QString> old(from.begin(), from.end());

  QStringList rows = from;
  // Walks from the end so that removing a run does not shift the rows still to be visited. From
  // a,b,c,d to a,d, the run b,c gives Remove at 1, count 2.
  for (qsizetype end = rows.size(); end > 0;) {
    if (kept.contains(rows[end - 1])) {
      --end;
      continue;
    }
    qsizetype start = end - 1;
    while (start > 0 && !kept.contains(rows[start - 1])) --start;
    edits.append({RowEdit::Kind::Remove, static_cast<int>(start), static_cast<int>(end - start), 0});
    rows.remove(start, end - start);
    end = start;
  }

  for (qsizetype i = 0; i < to.size(); ++i) {
    // After the removals rows holds only kept keys, so a mismatch is either a kept key further
    // down or a new key.
    if (i < rows.size() && rows[i] == to[i]) continue;
    if (old.contains(to[i])) {
      // Every row before i is in place, so the kept row waits further down.
      const qsizetype j = rows.indexOf(to[i], i + 1);
      edits.append({RowEdit::Kind::Move, static_cast<int>(i), 1, static_cast<int>(j)});
      rows.move(j, i);
      continue;
    }
    qsizetype end = i + 1;
    while (end < to.size() && !old.contains(to[end])) ++end;
    edits.append({RowEdit::Kind::Insert, static_cast<int>(i), static_cast<int>(end - i), 0});
    for (qsizetype k = i; k < end; ++k) rows.insert(k, to[k]);
    i = end - 1;
  }
  return edits;
}

}  // namespace panel::views
