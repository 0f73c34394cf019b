#pragma once

#include <functional>

#include <QMessageBox>
#include <QWidget>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace ui {

class PlotWidget;

// The program's only window: instructions, the two plots with their headings,
// the seven captioned fields and the two commands.
class Form1 : public QWidget {
    Q_OBJECT

public:
    explicit Form1(QWidget* parent = nullptr);

    // Layout lengths are given in twips; 15 of them make one logical pixel.
    static constexpr int Twips(int twips) { return twips / 15; }

    // Takes the messages of the plot command instead of the modal box that
    // shows them by default; an empty one restores the box.
    using MessageSink = std::function<void(QMessageBox::Icon icon, const QString& text)>;
    void SetMessageSink(MessageSink sink);

private:
    void OnGraficar_Click();
    void OnSalir_Click();
    void ApplyScale();
    void FitFonts();
    void ShowMessage(QMessageBox::Icon icon, const QString& text);

    QGroupBox* Frame1;
    QLineEdit* Text1;
    PlotWidget* Pic1;
    PlotWidget* Pic2;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;
    QLabel* Label5;
    QLabel* Label6;
    QLineEdit* T2;
    QLineEdit* T3;
    QLineEdit* T4;
    QLineEdit* T5;
    QLineEdit* T6;
    QLineEdit* T7;
    QPushButton* OnGraficar;
    QPushButton* OnSalir;
    QLineEdit* T8;
    QLabel* Label7;
    QLabel* Label8;
    QLabel* Label9;

    MessageSink m_messageSink;
};

} // namespace ui
