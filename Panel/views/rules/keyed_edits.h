// The steps that turn one list of row keys into another, so a list model
// can remove, insert and move rows instead of resetting: a row keeps its
// delegate while it stays, and the view animates what came, went or moved.
#pragma once

#include <QList>
#include <QStringList>

namespace panel::views {

struct RowEdit {
  enum class Kind { Remove, Insert, Move };
  Kind kind = Kind::Remove;
  // Remove: `count` rows from `at`. Insert: `count` rows of the new list at
  // `at` (the new list's rows at the same positions). Move: the row at
  // `from` to `at` (`at` < `from`).
  int at = 0;
  int count = 1;
  int from = 0;
  friend bool operator==(const RowEdit&, const RowEdit&) = default;
};

// Steps that, applied in order to `from`, give `to`: the rows whose key
// went are removed first (in runs, from the end), then the list is walked in
// the new order, moving kept rows up to their place and inserting runs of
// new ones. Keys are expected to be distinct within each list; none when the
// lists are equal.
QList<RowEdit> keyedEdits(const QStringList& from, const QStringList& to);

}  // namespace panel::views
