// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The key list: its text form parsed and checked, and key view filled from
// it on the GUI thread, for lists of 1,000 to 20,000 lines. The parser used
// to copy the rest of the text for every row (quadratic); it is kept here as
// the baseline.
//
//   build/bench/key_list_bench                      # parsing and checking, no display needed
//   tests/with_display.sh build/bench/key_list_bench --benchmark_filter=FillKeyView

#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/init.h>
#include <wx/listctrl.h>
#include <wx/textctrl.h>

#include <clocale>

#include "ui/frame.h"
#include "ui/key_list_text.h"

namespace {

using namespace lumenkeep::ui;

bool toolkitStarted = false;

wxString KeyList(int lines) {
  wxString text = kKeyListPrefix;
  for (int row = 0; row < lines / 2; ++row) text << "key number " << row << '\n' << "value of row " << row << '\n';
  return text;
}

// The former parser: the rest of the text copied after every line.
size_t QuadraticParse(const wxString& text) {
  size_t rows = 0;
  wxString rest = text.length() >= kKeyListPrefix.length() ? text.Mid(kKeyListPrefix.length()) : text;
  while (true) {
    const int keyEnd = rest.Find('\n');
    if (keyEnd == wxNOT_FOUND) break;
    rest = rest.Mid(static_cast<size_t>(keyEnd) + 1);
    const int valueEnd = rest.Find('\n');
    ++rows;
    if (valueEnd == wxNOT_FOUND) break;
    rest = rest.Mid(static_cast<size_t>(valueEnd) + 1);
  }
  return rows;
}

void BM_ParseKeyListText(benchmark::State& state) {
  const wxString text = KeyList(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(ParseKeyListText(text));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ParseKeyListText)->Arg(1000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_QuadraticParseBaseline(benchmark::State& state) {
  const wxString text = KeyList(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(QuadraticParse(text));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_QuadraticParseBaseline)->Arg(1000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);

// Runs on every keystroke in the message.
void BM_IsKeyListText(benchmark::State& state) {
  const wxString text = KeyList(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(IsKeyListText(text));
}
BENCHMARK(BM_IsKeyListText)->Arg(20000)->Unit(benchmark::kMicrosecond);

// Switching to key view: parse, fill the list, fit the columns.
void BM_FillKeyView(benchmark::State& state) {
  if (!toolkitStarted) {
    state.SkipWithError("needs a display");
    return;
  }
  Frame* frame = new Frame(wxString());
  wxTextCtrl* message = nullptr;
  for (wxWindow* child : frame->GetChildren().front()->GetChildren()) {
    if (auto* text = dynamic_cast<wxTextCtrl*>(child); text && text->IsMultiLine()) message = text;
  }
  message->ChangeValue(KeyList(static_cast<int>(state.range(0))));
  for (auto _ : state) frame->SwitchView(true);
  state.SetItemsProcessed(state.iterations() * state.range(0));
  frame->Destroy();
}
BENCHMARK(BM_FillKeyView)->Arg(1000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "C.UTF-8");
  benchmark::Initialize(&argc, argv);
  // The window benchmark needs the toolkit; the others run without it.
  wxApp::SetInstance(new wxApp);
  int toolkitArgc = 1;
  char* toolkitArgv[] = {argv[0], nullptr};
  toolkitStarted = wxEntryStart(toolkitArgc, toolkitArgv);
  if (toolkitStarted) wxTheApp->CallOnInit();
  benchmark::RunSpecifiedBenchmarks();
  if (toolkitStarted) wxEntryCleanup();
  return 0;
}
