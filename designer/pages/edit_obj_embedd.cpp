#include "designer/pages/edit_obj_embedd.h"

#include <QCheckBox>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "controls/dialogs/qln_form_dlg.h"
#include "designer/model/com_app_commons.h"
#include "designer/pages/edit_obj_files.h"
#include "designer/pages/property_pages.h"
#include "elements/kinds/com_skins_embedded.h"
#include "framework/core/zef_base_memory.h"
#include "framework/core/zef_base_text.h"
#include "framework/system/zef_platform_file.h"
#include "framework/system/zef_platform_file_name.h"
#include "platform/zef_platform_qt.h"
#include "views/com_tool_attrs.h"

std::unique_ptr<TEditObjBase> edit_obj_embedd_create(iPageHost& host) { return std::make_unique<TEditObjEmbedd>(host); }

namespace {

// A read moves this much between two looks at the stop flag: large enough that the calls
// cost nothing beside the copying, small enough that a cancel is seen at once.
constexpr int64_t cnEmbedReadPiece = int64_t(8) << 20;

// A pass phrase's bytes overwritten when the scope ends, also when an exception passes.
class cWipedText {
public:
  explicit cWipedText(std::string& text) : mText(text) {}
  ~cWipedText() {
    if (!mText.empty()) explicit_bzero(mText.data(), mText.size());
    mText.clear();
  }
  cWipedText(const cWipedText&) = delete;
  cWipedText& operator=(const cWipedText&) = delete;

private:
  std::string& mText;
};

// Runs the job on its own thread while the UI thread handles no user input (the wait
// window still paints); false when the thread could not start.
bool run_behind_wait(const std::shared_ptr<cEmbedFileRead>& job) {
  QEventLoop loop;
  job->SetOnFinish([&loop](cBase*) { QMetaObject::invokeMethod(&loop, "quit", Qt::QueuedConnection); });
  const bool started = job->Start(true);
  // A started thread always ends with OnFinish, whose quit then waits in the queue if it
  // came first.
  if (started) loop.exec(QEventLoop::ExcludeUserInputEvents);
  job->SetOnFinish(nullptr);
  return started;
}

}  // namespace

// ---- reading the file ----

bool embed_file_read(std::string_view name, void*& block, int32_t& size, const std::function<bool()>& stop) {
  block = nullptr;
  size = 0;
  rFile file;
  file_init(file);
  if (!file_open(file, name, cnFileModeRead)) return false;
  const int64_t length = file_size(file);
  void* read = nullptr;
  bool ok = length > 0 && length <= cnEmbedMaxBytes && mem_alloc(read, length);
  for (int64_t done = 0; ok && done < length; done += cnEmbedReadPiece) {
    if (stop && stop()) ok = false;
    else ok = file_read(file, static_cast<char*>(read) + done, std::min(cnEmbedReadPiece, length - done));
  }
  file_close(file);
  if (!ok) {
    mem_free(read);
    return false;
  }
  block = read;
  size = int32_t(length);
  return true;
}

cEmbedFileRead::cEmbedFileRead(std::string name) : mName(std::move(name)) { SetState(JOB_READY); }

cEmbedFileRead::~cEmbedFileRead() { mem_free(mBlock); }

void cEmbedFileRead::Run(TWorkerThread*) {
  RunGuarded([this] {
    if (!embed_file_read(mName, mBlock, mSize, [this] { return CheckStop(); })) raise_error(errRunTime, "{read}");
  });
}

void* cEmbedFileRead::TakeBlock(int32_t& size) {
  size = mSize;
  mSize = 0;
  return std::exchange(mBlock, nullptr);
}

// ---- the page ----

TEditObjEmbedd::TEditObjEmbedd(iPageHost& host) : TEditObjBase(host, PAGE_EMBEDDED) {
  cPageUpdating updating(UpdatingCount());
  setObjectName("EditObjEmbedd");
  resize(286, 224);
  page_label(this, "Name", 8, 8, 72);
  TPageNameField& name = AddNameField(this, "embName");
  name.Edit()->setGeometry(84, 8, 194, name.Edit()->sizeHint().height());
  Anchors().Stretch(name.Edit());
  page_label(this, "File Name", 8, 40, 72);
  mFileName = new QLineEdit(this);
  mFileName->setObjectName("fileName");
  mFileName->setReadOnly(true);
  mFileName->setEnabled(false);
  mFileName->setGeometry(84, 40, 194, mFileName->sizeHint().height());
  Anchors().Stretch(mFileName);
  mLoad = new QPushButton("Load", this);
  mLoad->setObjectName("btnLoad");
  mLoad->setGeometry(84, 72, 96, 26);
  mDiscard = page_switch(this, "Discard After Use", "discAfter", 8, 106, 270);
  mIsEncr = page_switch(this, "Is Encrypted", "isEncr", 8, 130, 270);
  mIsEncr->setEnabled(false);
  page_label(this, "Pass Phrase", 8, 158, 72);
  mPassPhrase = new QLineEdit(this);
  mPassPhrase->setObjectName("encPsw");
  // Masked, and so neither copied nor kept in an undo history by the edit.
  mPassPhrase->setEchoMode(QLineEdit::Password);
  mPassPhrase->setGeometry(84, 158, 194, mPassPhrase->sizeHint().height());
  Anchors().Stretch(mPassPhrase);
  mCipher = new QPushButton("Encrypt", this);
  mCipher->setObjectName("btEncr");
  mCipher->setGeometry(84, 190, 96, 26);

  QObject::connect(mLoad, &QPushButton::clicked, this, [this] { LoadClicked(); });
  QObject::connect(mCipher, &QPushButton::clicked, this, [this] { CipherClicked(); });
  QObject::connect(mPassPhrase, &QLineEdit::returnPressed, this, [this] { CipherClicked(); });
  QObject::connect(mDiscard, &QCheckBox::toggled, this, [this] { ApplyDiscard(); });
}

TEditObjEmbedd::~TEditObjEmbedd() { mPassPhrase->clear(); }

void TEditObjEmbedd::FormShow() {
  mElement = Entry() && Entry()->kind == DK_EMBEDDED ? dynamic_cast<rObjEmbedded*>(Entry()->Element()) : nullptr;
  if (!mElement) return;
  cPageUpdating updating(UpdatingCount());
  NameField()->ShowText(Entry()->name);
  mDiscard->setChecked(mElement->discard != 0);
  mPassPhrase->clear();
  ShowState();
}

void TEditObjEmbedd::ShowState() {
  cPageUpdating updating(UpdatingCount());
  mFileName->setText(page_qstring(mElement->file_name));
  mIsEncr->setChecked(mElement->Enciphered());
  mCipher->setText(mElement->Enciphered() ? "Decrypt" : "Encrypt");
}

void TEditObjEmbedd::NotifyRootOnly() {
  if (OnElementChanged()) OnElementChanged()(Root(), nullptr, nullptr);
}

void TEditObjEmbedd::ApplyDiscard() {
  if (Updating() || !mElement) return;
  {
    cToolRootLock lock(Root());
    mElement->discard = mDiscard->isChecked() ? 1 : 0;
  }
  NotifyRootOnly();
}

void TEditObjEmbedd::LoadClicked() {
  if (!mElement) return;
  const std::string name = page_ask_load_file(Host(), "Embedd File", "Any File|*", Host().Settings().path_embe, "");
  if (name.empty()) return;
  auto job = make_worker<cEmbedFileRead>(name);
  bool read = false;
  const QPointer<TEditObjEmbedd> alive(this);
  {
    std::unique_ptr<QWidget> wait = Host().WaitWindow("    Embedding File ... ");
    read = run_behind_wait(job) && job->State() == JOB_DONE;
  }
  // The designer may have let the page go while the file was read: the block goes with the job.
  if (!alive) return;
  int32_t size = 0;
  void* block = read ? job->TakeBlock(size) : nullptr;
  if (!block) {
    page_load_failed(Host(), "File", name);
    return;
  }
  // The element's name is text of the tool (page_text); the file's is the file system's bytes.
  const std::string short_name = page_text(QFile::decodeName(cFileName(name).NameWithExtension().c_str()));
  {
    cToolRootLock lock(Root());
    // New content is plain, whatever the element held before.
    mElement->SetPlainData(block, size);
    mElement->file_name = short_name;
  }
  ShowState();
  NotifyRootOnly();
}

void TEditObjEmbedd::CipherClicked() {
  if (!mElement) return;
  std::string phrase = text_from_qstring(mPassPhrase->text());
  const cWipedText wipe(phrase);
  // Blanks alone are no pass phrase; the field keeps them.
  if (phrase.find_first_not_of(' ') == std::string::npos) return;
  mPassPhrase->clear();
  if (!mElement->Data() || mElement->Size() <= 0) return;
  const bool enciphered = mElement->Enciphered();
  bool changed = false;
  if (enciphered && mElement->PasswordCheck().empty()) {
    // A block from before the check: a wrong phrase cannot be told from the right one.
    if (AskYesNo(0, "Decrypt",
                 "This file was encrypted without a check of its pass phrase: a wrong pass phrase cannot be told "
                 "from the right one and gives wrong bytes.~(p)~<ct=green>Do you wish to decrypt it with the pass "
                 "phrase typed?~>",
                 420, 230) != DLG_RESULT_YES)
      return;
    std::vector<uint8_t> plain;
    void* block = nullptr;
    {
      cToolRootLock lock(Root());
      changed = mElement->DecipheredData(phrase, plain) && mem_alloc(block, int64_t(plain.size()));
      if (changed) {
        std::memcpy(block, plain.data(), plain.size());
        mElement->SetPlainData(block, int32_t(plain.size()));
      }
    }
  } else {
    cToolRootLock lock(Root());
    changed = enciphered ? mElement->Decipher(phrase) : mElement->Encipher(phrase);
  }
  ShowState();
  if (!changed) {
    Host().Message({.kind = 1,
                    .title = enciphered ? "Can't Decrypt" : "Can't Encrypt",
                    .text = enciphered ? "The pass phrase is not the one the file was encrypted with.~(p)"
                                         "The file stays encrypted."
                                       : "The file could not be encrypted.~(p)It stays as it was.",
                    .buttons = DLG_BIT_OK,
                    .width = 400,
                    .height = 200});
    return;
  }
  NotifyRootOnly();
}
