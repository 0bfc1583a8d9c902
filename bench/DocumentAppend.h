// Appending to a document that stays the same size: each iteration appends (timed, with the work
// it leaves to the event loop) and the appended part is taken out again with the timing paused.
#pragma once

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTextCursor>
#include <QTextDocument>

namespace pvbench {

// Takes out what was appended to the document since it held nBefore characters.
inline void TakeOutAppended(QTextDocument* pDocument, int nBefore) {
  QTextCursor cursor(pDocument);
  cursor.setPosition(nBefore - 1);
  cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
  cursor.removeSelectedText();
}

template <class Append>
void AppendAndTakeOut(benchmark::State& state, QTextDocument* pDocument, Append append) {
  for (auto _ : state) {
    const int nBefore = pDocument->characterCount();
    append();
    QApplication::processEvents();
    state.PauseTiming();
    TakeOutAppended(pDocument, nBefore);
    QApplication::processEvents();
    state.ResumeTiming();
  }
  state.counters["chars"] = pDocument->characterCount();
}

}  // namespace pvbench
