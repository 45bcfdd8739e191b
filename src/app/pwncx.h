#pragma once

#include <QPointer>
#include <QWidget>

class DataSet;
struct QueryDefinition;
class TRQNQuery;

namespace Ui {
class Tfmwncx;
}

// The universal query: runs stored definitions (a base SELECT, an optional date field and the
// fields a user may set conditions on) with the conditions of the condition dialog, and lets
// the user write and edit definitions. Single-instance child window.
class Tfmwncx : public QWidget
{
    Q_OBJECT
public:
    explicit Tfmwncx(QWidget *parent = nullptr);
    ~Tfmwncx() override;

    DataSet *ADODataSet1() const { return mData; }
    TRQNQuery *RQNQuery1() const { return mQuery; }
    // "1" while a new definition is entered, "2" while one is edited.
    QString EditMode;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormShow();
    void RzComboBox1Change(const QString &text);
    void RzBitBtn1Click();
    void RzBitBtn2Click();
    void RzBitBtn3Click();
    void RzBitBtn4Click();
    void RzBitBtn5Click();
    void RzBitBtn6Click();
    // The definition named in the list; false (the user told why) when there is none.
    bool loadChosen(QueryDefinition *def);
    void deleteFieldLine();
    void showEditor(bool on);

    Ui::Tfmwncx *mUi;
    DataSet *mData;
    TRQNQuery *mQuery;
    QString mLoadedName; // the definition 编辑 loaded
};

extern QPointer<Tfmwncx> fmwncx;
