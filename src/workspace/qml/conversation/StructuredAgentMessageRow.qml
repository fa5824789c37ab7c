// An agent's structured answer (titles, sections, lists) on the wider card of the agent row.
//
//   DelegateChoice { roleValue: ConversationViewModel.StructuredAgentMessage
//                    StructuredAgentMessageRow { ... } }
import QtQuick

AgentMessageRow {
    structured: true
}
