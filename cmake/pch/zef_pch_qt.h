// Precompiled beside the standard headers for the libraries and test programs that build Qt
// widgets: the Qt headers most of their sources include. Never included by name.
#pragma once

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
