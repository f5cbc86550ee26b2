#include "controls/jobs/qln_commons_delayed.h"

#include <QTimer>

#include <algorithm>

TDelayed* TDelayed::Create(int32_t interval_ms, tNotifyEvent on_done, TDelayed** reference) {
  return new TDelayed(interval_ms, std::move(on_done), reference);
}

TDelayed::TDelayed(int32_t interval_ms, tNotifyEvent on_done, TDelayed** reference)
    : mTimer(new QTimer), mOnDone(std::move(on_done)), mReference(reference) {
  mTimer->setSingleShot(true);
  // Never before the interval: a coarse timer may fire a little early.
  mTimer->setTimerType(Qt::PreciseTimer);
  mTimer->setInterval(std::max(interval_ms, int32_t{0}));
  QObject::connect(mTimer, &QTimer::timeout, [this] { Fire(); });
  mTimer->start();
}

TDelayed::~TDelayed() {
  mTimer->stop();
  mTimer->disconnect();
  // The timer may be inside its timeout signal now: its event loop frees it afterwards.
  mTimer->deleteLater();
}

void TDelayed::Fire() {
  mTimer->stop();
  // First, so that OnDone sees no pending call and may start the next one in the variable.
  if (mReference) *mReference = nullptr;
  const tNotifyEvent on_done = std::move(mOnDone);
  delete this;
  if (on_done) on_done(nullptr);
}

void TDelayed::Cancel() {
  mTimer->stop();
  if (mReference) *mReference = nullptr;
  delete this;
}
