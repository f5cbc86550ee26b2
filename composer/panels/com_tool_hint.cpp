/*
 * Keeps a frameless tool-tip window's timer, its painter and the one tool record that parsing a
 * key last produced, all of which end with the window.
 */
#include "composer/panels/com_tool_hint.h"

#include <QTimer>

#include "controls/widgets/qln_menus.h"

TToolHint::TToolHint(QWidget* owner, int32_t width, int32_t height, int32_t interval_ms)
    : QWidget(owner, Qt::ToolTip | Qt::FramelessWindowHint),
      mTimer(new QTimer(this)),
      mPainter(std::make_unique<cCustomDraw>(nullptr)) {
  resize(width, height);
  mTimer->setInterval(interval_ms);
}

// The timer is a child, deleted only after the members are gone, so it is silenced here first.
TToolHint::~TToolHint() {
  mTimer->stop();
  mTimer->disconnect();
  hide();
}

const rToolProfile* TToolHint::ParseKey(std::string_view key) {
  const size_t colon = key.find(':');
  if (colon == std::string_view::npos) return nullptr;
  const std::string_view code = key.substr(0, colon);
  // Both answers are of the current tool's kind; the current tool holds no attribute
  // record, so neither does the answer.
  if (code != "ct" && code != "df") return nullptr;
  auto answer = std::make_unique<rToolProfile>();
  answer->kind = mCurrentTool.kind;
  if (code == "ct") answer->name = mCurrentTool.name;
  // Frees the previous answer, so a pointer from an earlier call dangles; a null answer leaves it
  // alone.
  mPreview = std::move(answer);
  return mPreview.get();
}

void TToolHint::ClearPainter() {
  mPainter->ClearBuffers();
  mPainter->ResetColors();
}
