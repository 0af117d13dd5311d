// The "New travel" form of Auto mode: one train sent to a target block. The choices are
// remembered while the page lives, so the next travel starts from the last one.
import { useEffect, useMemo, useState } from 'react';
import { useTranslation } from 'react-i18next';

import { Field, InspectorHeader, Section, Segmented, SelectFrame } from '../../kit/inspector';
import { FlagIcon, SendIcon, TargetIcon } from '../../kit/icons';
import { invoke } from '../../state/bridge';
import { useEditState, useEditStore } from '../../state/edit/EditProvider';
import { errorText, type Translate } from '../../state/errors';
import { useMirror } from '../../state/mirror';
import { textCollator } from '../../app/sidebar/lists';
import { statusName } from '../../view/vehicles/vehicleLook';
import { initialChoice, type Side, type TravelChoices } from './travelForm';
import '../inspectors/inspectors.css';
import './travels.css';

let remembered: TravelChoices = { trainId: null, exitSide: null, blockId: null, targetSide: null };

interface TrainEntry {
  id: number;
  name?: string;
  status?: unknown;
}

export function TravelRequestForm({ onClose }: { onClose: () => void }) {
  const { t, i18n } = useTranslation();
  const tr = t as unknown as Translate;
  const store = useEditStore();
  const trains = useMirror((m) => m.trains.entities) as unknown as Record<string, TrainEntry>;
  const blocks = useMirror((m) => m.infra.blocks.entities) as unknown as Record<string, { id: number; name?: string }>;
  const picking = useEditState((s) => s.isPickingTravelTarget);
  const picked = useEditState((s) => s.pickedTravelTarget) as { block_id: number; side?: Side | 'Any' } | null;
  const collator = textCollator(i18n.language);
  const trainList = useMemo(
    () => Object.values(trains ?? {}).filter((tn) => statusName(tn.status) !== 'OffNetwork').sort((a, b) => collator.compare(a.name ?? '', b.name ?? '')),
    [trains, collator],
  );
  const blockList = useMemo(() => Object.values(blocks ?? {}).sort((a, b) => collator.compare(a.name ?? '', b.name ?? '')), [blocks, collator]);
  const [initial] = useState(() => initialChoice(remembered, trainList.map((x) => x.id), blockList.map((x) => x.id)));
  const [choice, setChoice] = useState<TravelChoices>(initial);
  const [sending, setSending] = useState(false);
  const [error, setError] = useState<string | null>(null);

  const trainId = choice.trainId !== null && trainList.some((x) => x.id === choice.trainId) ? choice.trainId : (trainList[0]?.id ?? null);
  const blockId = choice.blockId !== null && blockList.some((x) => x.id === choice.blockId) ? choice.blockId : (blockList[0]?.id ?? null);
  const dirty = JSON.stringify(choice) !== JSON.stringify(initial);
  useEffect(() => store.getState().actions.setIsSelectionDirty(dirty), [dirty, store]);
  useEffect(() => {
    if (!picked) return;
    // The view's "Any" is the form's choice of either side.
    const side = picked.side === 'Any' ? null : (picked.side ?? null);
    setChoice((c) => ({ ...c, blockId: picked.block_id, targetSide: side }));
    const { actions } = store.getState();
    actions.setPickedTravelTarget(null);
    actions.setIsPickingTravelTarget(false);
  }, [picked, store]);
  useEffect(
    () => () => {
      const { actions } = store.getState();
      actions.setIsPickingTravelTarget(false);
      actions.setPickedTravelTarget(null);
      actions.setIsSelectionDirty(false);
    },
    [store],
  );

  const sides = [
    { value: null as Side, label: t('travel.any_both') },
    { value: 'Start' as Side, label: t('travel.start') },
    { value: 'End' as Side, label: t('travel.end') },
  ];
  const start = async () => {
    if (trainId === null || blockId === null) return;
    const sent = { ...choice, trainId, blockId };
    remembered = sent;
    setSending(true);
    setError(null);
    try {
      const id = await invoke<number>('create_travel_request', { trainId, exitSide: choice.exitSide, targetBlockId: blockId, targetSide: choice.targetSide });
      await invoke('goto', { id });
      store.getState().actions.setIsSelectionDirty(false);
      onClose();
    } catch (failure) {
      setError(errorText(failure, tr));
      setSending(false);
    }
  };

  return (
    <div className="vehicle-form" data-testid="travel-form">
      <InspectorHeader category="travel" icon={<FlagIcon />} title={t('travel.new_title')} subtitle={t('travel.subtitle')} onClose={onClose} closeLabel={t('common.close')} />
      <div className="vehicle-form__body">
        <Section title={t('travel.section_departure')} storageKey="velmora-travel-section-departure">
          <Field label={t('travel.train')}>
            {trainList.length === 0 ? (
              <div className="vehicle-note">{t('travel.no_train')}</div>
            ) : (
              <SelectFrame value={trainId ?? ''} data-testid="travel-train" onChange={(e) => setChoice({ ...choice, trainId: Number(e.target.value) })}>
                {trainList.map((x) => (
                  <option key={x.id} value={x.id}>
                    {x.name}
                  </option>
                ))}
              </SelectFrame>
            )}
          </Field>
          <Field label={t('travel.exit_side')} info={{ label: t('common.more_info'), text: t('travel.exit_side_info') }}>
            <Segmented fit options={sides} value={choice.exitSide} onChange={(exitSide) => setChoice({ ...choice, exitSide })} />
          </Field>
        </Section>
        <Section title={t('travel.section_destination')} storageKey="velmora-travel-section-destination">
          <Field label={t('travel.target_block')}>
            {blockList.length === 0 ? (
              <div className="vehicle-note">{t('travel.no_block')}</div>
            ) : (
              <div className="travel-target">
                <SelectFrame value={blockId ?? ''} data-testid="travel-block" onChange={(e) => setChoice({ ...choice, blockId: Number(e.target.value) })}>
                  {blockList.map((x) => (
                    <option key={x.id} value={x.id}>
                      {x.name || `#${x.id}`}
                    </option>
                  ))}
                </SelectFrame>
                <button
                  type="button"
                  className={picking ? 'vli-btn is-active' : 'vli-btn'}
                  data-testid="travel-pick-target"
                  onClick={() => store.getState().actions.setIsPickingTravelTarget(!picking)}
                  title={picking ? t('locomotive.cancel_selection') : t('locomotive.select_from_view')}
                >
                  <TargetIcon />
                  {picking ? t('locomotive.cancel_selection') : t('locomotive.select_from_view')}
                </button>
              </div>
            )}
            {picking ? <div className="vehicle-note">{t('travel.pick_target_hint')}</div> : null}
          </Field>
          <Field label={t('travel.target_side')} info={{ label: t('common.more_info'), text: t('travel.target_side_info') }}>
            <Segmented fit options={sides} value={choice.targetSide} onChange={(targetSide) => setChoice({ ...choice, targetSide })} ariaLabel={t('travel.target_side')} />
          </Field>
        </Section>
        {error ? <div className="travel-form-error" data-testid="travel-form-error">{error}</div> : null}
      </div>
      <div className="vehicle-form__footer">
        <div className="vehicle-form__buttons">
          <button type="button" className="vli-btn" onClick={onClose}>
            {t('common.cancel')}
          </button>
          <button type="button" className="vli-btn vli-btn--primary" data-assist="travel-send" data-testid="travel-send" disabled={sending || trainId === null || blockId === null} onClick={() => void start()}>
            <SendIcon />
            {sending ? t('travel.sending') : t('travel.send')}
          </button>
        </div>
      </div>
    </div>
  );
}
