// Which of the bill of materials, print layout and feedback dialogs is open. The toolbar and the
// menu open them; the feedback dialog keeps the capture of the view taken when it opened.
import { create } from 'zustand';

import { captureView } from '../view/viewContext';

export interface FeedbackOpening {
  screenshot: string | null;
}

interface DocumentDialogs {
  bom: boolean;
  print: boolean;
  feedback: FeedbackOpening | null;
}

export const useDocumentDialogs = create<DocumentDialogs>()(() => ({ bom: false, print: false, feedback: null }));

export function openBillOfMaterials(): void {
  useDocumentDialogs.setState({ bom: true });
}

export function openPrintLayout(): void {
  useDocumentDialogs.setState({ print: true });
}

/** One capture per opening: a second call while the dialog is open changes nothing. */
export function openFeedback(capture: () => string | null = captureView): void {
  if (useDocumentDialogs.getState().feedback) return;
  let screenshot: string | null = null;
  try {
    screenshot = capture() ?? null;
  } catch (failure) {
    console.error('Failed to capture the view:', failure);
  }
  useDocumentDialogs.setState({ feedback: { screenshot } });
}

export function closeDocumentDialog(which: keyof DocumentDialogs): void {
  useDocumentDialogs.setState(which === 'feedback' ? { feedback: null } : { [which]: false });
}
