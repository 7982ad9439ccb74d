// The settings dialog's saved servers and value lists, and its commands.
//
// The history list shows one item per record of m_records that has a
// display text; each item's data is its record's POSITION, which stays
// valid while other records come and go, so picking or deleting an item
// acts on the record it was made from even when two records show the same
// text. Records without a display text have no item but stay in
// m_records and are saved back.
//
// The registry is written only as the dialog ends through its own
// buttons: the history on OK and close, the value lists on OK. No record,
// password or list goes to a trace or a message.
#include <vector>

#include "platform/controls/message_box.h"
#include "viewer/config.h"
#include "viewer/history_text.h"
#include "viewer/reg_string.h"
#include "viewer/set_dialog.h"

namespace {

constexpr int kChannelField = 4;  // 0-based index of the channel in a record

// A port the server can listen on: a number from 1 to 65535, text after
// the digits allowed ("8000x" is port 8000).
bool IsValidPort(const CString& port) {
    if (port.IsEmpty()) {
        return false;
    }
    const int number = TextNumber(port);
    return number > 0 && number <= 65535;
}

// Reads a value list, appends value unless it is an item already, and
// writes the list back, changed or not. An empty value (a user id left
// empty) is never appended.
void ConfirmValue(const wchar_t* name, const CString& value) {
    CString list;
    ReadRegString(KALVON_SETTINGS_KEY, name, list);
    if (!value.IsEmpty()) {
        list = AddToValueList(list, value);
    }
    WriteRegString(KALVON_SETTINGS_KEY, name, list);
}

}  // namespace

void CSetDialog::ShowAlert(const CString& text) {
    const CString caption = GetLangString(L"leave_alert");
    MessageBoxW(m_hWnd, text, caption, MB_OK);
}

void CSetDialog::ShowAlertOf(const wchar_t* key) {
    ShowAlert(GetLangString(key));
}

void CSetDialog::FillComboFromList(const CString& list, CComboBox* combo) {
    if (combo == nullptr) {
        return;
    }
    for (const CString& item : ValueListItems(list)) {
        combo->AddString(item);
    }
}

void CSetDialog::AddHistoryItem(const CString& displayText, POSITION pos) {
    if (m_pHistoryCombo == nullptr) {
        return;
    }
    const int index = m_pHistoryCombo->AddString(displayText);
    if (index >= 0) {
        m_pHistoryCombo->SetItemData(index, reinterpret_cast<DWORD_PTR>(pos));
    }
}

void CSetDialog::LoadHistory() {
    for (int i = 0; i < kHistoryRecordCount; ++i) {
        CString record;
        ReadRegString(KALVON_SETTINGS_KEY, HistoryValueName(i), record);
        // Empty and unreadable values are passed over: the gaps close up.
        if (!record.IsEmpty()) {
            // A password left in clear by an older version is sealed now and
            // stored so at the next save.
            m_records.AddTail(ProtectHistoryPassword(record));
        }
    }
    for (POSITION pos = m_records.GetHeadPosition(); pos != nullptr;) {
        const POSITION at = pos;
        const CString display = HistoryDisplayText(m_records.GetNext(pos));
        if (!display.IsEmpty()) {
            AddHistoryItem(display, at);
        }
    }
}

void CSetDialog::SaveHistory() {
    POSITION pos = m_records.GetHeadPosition();
    for (int i = 0; i < kHistoryRecordCount; ++i) {
        // Past the hundredth record nothing is stored.
        const CString record = pos != nullptr ? m_records.GetNext(pos) : CString();
        WriteRegString(KALVON_SETTINGS_KEY, HistoryValueName(i), record);
    }
}

void CSetDialog::OnSelchangeHistory() {
    if (m_pHistoryCombo == nullptr) {
        return;
    }
    const int selected = m_pHistoryCombo->GetCurSel();
    if (selected == CB_ERR) {
        return;
    }
    const auto pos = reinterpret_cast<POSITION>(m_pHistoryCombo->GetItemData(selected));
    if (pos == nullptr) {
        return;
    }
    // Only the fields the record has: the later controls keep what they show.
    const std::vector<CString> fields = HistoryFields(m_records.GetAt(pos));
    CWnd* targets[kHistoryFieldCount - 1] = {m_pServerCombo, m_pPortCombo, m_pUserCombo,
                                             m_pPasswordEdit};
    for (size_t i = 0; i < fields.size() && i < kHistoryFieldCount - 1; ++i) {
        SetTextOf(targets[i],
                  i == kHistoryPasswordField ? UnprotectPassword(fields[i]) : fields[i]);
    }
    if (fields.size() > kChannelField && m_pChannelCombo != nullptr) {
        // Channel n is item n - 1; a number outside 1 to 32 selects nothing.
        const int n = TextNumber(fields[kChannelField]);
        m_pChannelCombo->SetCurSel(n >= 1 && n <= 32 ? n - 1 : CB_ERR);
    }
}

void CSetDialog::OnAddRecord() {
    const CString server = TextOf(m_pServerCombo);
    if (server.IsEmpty()) {
        ShowAlertOf(L"set_invalid_address");
        return;
    }
    const CString port = TextOf(m_pPortCombo);
    if (!IsValidPort(port)) {
        ShowAlertOf(L"set_invalid_port");
        return;
    }
    const CString user = TextOf(m_pUserCombo);
    const CString password = TextOf(m_pPasswordEdit);
    // The selected channel item's text; empty when none is selected.
    const CString channel = TextOf(m_pChannelCombo);
    const CString record =
        MakeHistoryRecord(server, port, user, ProtectPassword(password), channel);
    if (record.IsEmpty()) {
        // A field that holds the separator would read back shifted: such a
        // server is not saved, and the box says which field to change.
        // The user id has no text of its own; nothing is saved then either.
        if (MakeHistoryRecord(server, L"", L"", L"", L"").IsEmpty()) {
            ShowAlertOf(L"set_invalid_address");
        } else if (MakeHistoryRecord(L"", port, L"", L"", L"").IsEmpty()) {
            ShowAlertOf(L"set_invalid_port");
        }
        return;
    }
    const CString display = HistoryDisplayText(record);

    // One saved server per server and port, whatever its other fields.
    if (m_pHistoryCombo != nullptr) {
        const int count = m_pHistoryCombo->GetCount();
        for (int i = 0; i < count; ++i) {
            CString item;
            m_pHistoryCombo->GetLBText(i, item);
            if (item == display) {
                ShowAlertOf(L"set_record_exist");
                return;
            }
        }
    }
    AddHistoryItem(display, m_records.AddTail(record));
    ShowAlertOf(L"set_record_succeed");
}

void CSetDialog::OnDeleteRecord() {
    const int selected = m_pHistoryCombo != nullptr ? m_pHistoryCombo->GetCurSel() : CB_ERR;
    if (selected == CB_ERR) {
        ShowAlertOf(L"set_delete_no_select");
        return;
    }
    const auto pos = reinterpret_cast<POSITION>(m_pHistoryCombo->GetItemData(selected));
    m_pHistoryCombo->DeleteString(static_cast<UINT>(selected));
    if (pos != nullptr) {
        m_records.RemoveAt(pos);
    }
    m_pHistoryCombo->SetWindowText(L"");
    m_pHistoryCombo->InvalidateRect(nullptr, TRUE);
    SetTextOf(m_pServerCombo, CString());
    SetTextOf(m_pPortCombo, CString());
    SetTextOf(m_pUserCombo, CString());
    SetTextOf(m_pPasswordEdit, CString());
    if (m_pChannelCombo != nullptr) {
        m_pChannelCombo->SetCurSel(0);
    }
}

void CSetDialog::OnOkButton() {
    const CString address = TextOf(m_pServerCombo);
    if (address.IsEmpty()) {
        ShowAlertOf(L"set_invalid_address");
        return;
    }
    // The address is kept even when the port turns out wrong below.
    ConfirmValue(L"server", address);
    const CString port = TextOf(m_pPortCombo);
    if (!IsValidPort(port)) {
        ShowAlertOf(L"set_invalid_port");
        return;
    }
    ConfirmValue(L"port", port);
    const CString user = TextOf(m_pUserCombo);
    ConfirmValue(L"userid", user);

    m_strAddress = address;
    m_strPortNo = port;
    m_strUserId = user;
    m_strPwd = TextOf(m_pPasswordEdit);
    // The channel item's number less one: -1 when none is selected.
    const int channel = TextNumber(TextOf(m_pChannelCombo));
    m_nChannel = channel > 0 ? channel - 1 : -1;

    HideShellBars();
    SaveHistory();
    CDialog::OnOK();
}

void CSetDialog::OnCloseButton() {
    SaveHistory();
    HideShellBars();
    CDialog::OnCancel();
}
