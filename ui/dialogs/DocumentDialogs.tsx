// The bill of materials, print layout and feedback dialogs, with the menu events that open them.
import { useBackendEvent } from '../state/events';
import { BomDialog } from './bom/BomDialog';
import { FeedbackDialog } from './feedback/FeedbackDialog';
import { PrintDialog } from './print/PrintDialog';
import { closeDocumentDialog, openBillOfMaterials, openFeedback, openPrintLayout, useDocumentDialogs } from './documentDialogs';

export function DocumentDialogs() {
  const { bom, print, feedback } = useDocumentDialogs();
  useBackendEvent('menu-bill-of-materials', openBillOfMaterials);
  useBackendEvent('menu-print-layout', openPrintLayout);
  useBackendEvent('menu-feedback', () => openFeedback());
  return (
    <>
      {bom ? <BomDialog onClose={() => closeDocumentDialog('bom')} /> : null}
      {print ? <PrintDialog onClose={() => closeDocumentDialog('print')} /> : null}
      {feedback ? <FeedbackDialog screenshot={feedback.screenshot} onClose={() => closeDocumentDialog('feedback')} /> : null}
    </>
  );
}
