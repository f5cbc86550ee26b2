// The base fixture of the designer window's offscreen tests: a user's folders, the data
// folder and the designer's settings of the test's own, ended again after the test. With
// heading pictures, the pictures of the window's headings and tree are registered too, so
// that the heading tools exist. cDesignerUnits is the same settings with the designer's
// start page, as a scope object for a test that brings its own folders; open_document puts a
// tool into a window as the designer's own commands do.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <utility>

#include "capture/settings/com_embedded_files.h"
#include "capture/settings/com_installs.h"
#include "designer/model/com_app_commons.h"
#include "designer/window/com_designer_startup.h"
#include "designer/window/form_designer.h"
#include "elements/files/com_skins_root.h"
#include "tests/designer/model/com_designer_folders.h"

class DesignerUnits : public ::testing::Test, protected cDesignerFolders {
protected:
  void SetUp() override {
    data_folder();
    app_commons_unit_start();
  }
  void TearDown() override { app_commons_unit_end(); }
  static void RegisterHeadingPictures() {
    embedded_names_register(cnDesignerEmbeddedNames);
    embedded_names_register(cnDesignerTreeImageNames);
  }
};

// The designer's settings and start page for a test of its window.
struct cDesignerUnits {
  cDesignerUnits() {
    app_commons_unit_start();
    designer_startup_prepare();
  }
  ~cDesignerUnits() {
    designer_startup_release();
    app_commons_unit_end();
  }
  cDesignerUnits(const cDesignerUnits&) = delete;
  cDesignerUnits& operator=(const cDesignerUnits&) = delete;
};

// The tool as the window's document, a callout tool's unless told, unmodified: as every
// command that replaces the document does, the tree and its page go first and the old
// document is freed.
inline void open_document(TFormDesigner& form, std::shared_ptr<rSkinSingleRoot> tool, uint8_t kind = '5',
                          uint8_t subtype = 0) {
  form.SetKind(kind, subtype);
  form.HideElementTree();
  form.Document().Replace(std::move(tool));
  form.Document().FreeRetired();
  form.UpdateDocumentState(false);
  form.ShowElementTree();
  form.SetModified(false);
}
