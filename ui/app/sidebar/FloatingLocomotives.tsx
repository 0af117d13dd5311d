// Locomotive cards detached from the sidebar: windows over the whole page that the header drags
// anywhere inside it; the place is stored with the project.
import { useEffect, useRef, useState, type PointerEvent as ReactPointerEvent } from 'react';
import { useTranslation } from 'react-i18next';

import { CloseIcon, LocomotiveIcon } from '../../kit/icons';
import { invoke } from '../../state/bridge';
import { useEdit, useEditStore } from '../../state/edit/EditProvider';
import { useMirror } from '../../state/mirror';
import { LocoCard, type LocomotiveView } from './LocoCard';
import { clampFloating } from './locoCard';

interface Floating {
  id: number;
  position: { x: number; y: number };
}

const setSpeed = (id: number, speed: number) =>
  invoke('set_locomotive_speed', { id, speed }).catch((failure: unknown) => console.error(`Speed Error: ${String(failure)}`));
const setStatus = (id: number, status: unknown) =>
  invoke('set_locomotive_status', { id, status }).catch((failure: unknown) => console.error(`Status Error: ${String(failure)}`));

const windowSize = () => ({ width: window.innerWidth, height: window.innerHeight });

export function FloatingLocomotives() {
  const { floatingLocomotives } = useEdit();
  const store = useEditStore();
  const locomotives = useMirror((m) => m.locomotives.entities) as unknown as Record<string, LocomotiveView>;
  const [top, setTop] = useState<number | null>(null);
  const list = (floatingLocomotives as unknown as Floating[]).filter((f) => locomotives?.[String(f.id)]);

  useEffect(() => {
    const onResize = () => {
      for (const f of (useMirror.getState().floating_locomotives as unknown as Floating[] | undefined) ?? []) {
        const clamped = clampFloating(f.position, windowSize());
        if (clamped.x !== f.position.x || clamped.y !== f.position.y) store.getState().actions.updateFloatingLocomotive(f.id, { position: clamped });
      }
    };
    window.addEventListener('resize', onResize);
    return () => window.removeEventListener('resize', onResize);
  }, [store]);

  if (list.length === 0) return null;
  return (
    <div className="floating-loco-layer" style={{ position: 'fixed', inset: 0, pointerEvents: 'none', zIndex: 50 }}>
      {list.map((f) => (
        <FloatingWindow key={f.id} floating={f} loco={locomotives[String(f.id)] as LocomotiveView} onTop={top === f.id} onRaise={() => setTop(f.id)} />
      ))}
    </div>
  );
}

function FloatingWindow({ floating, loco, onTop, onRaise }: { floating: Floating; loco: LocomotiveView; onTop: boolean; onRaise: () => void }) {
  const { t } = useTranslation();
  const store = useEditStore();
  const [position, setPosition] = useState(floating.position);
  const drag = useRef<{ dx: number; dy: number } | null>(null);
  useEffect(() => setPosition(floating.position), [floating.position]);

  const onHeaderDown = (event: ReactPointerEvent<HTMLDivElement>) => {
    const target = event.target as HTMLElement;
    if (target.closest('button, input, .loco-function')) return;
    drag.current = { dx: event.clientX - position.x, dy: event.clientY - position.y };
    onRaise();
    const move = (e: PointerEvent) => {
      const start = drag.current;
      if (start) setPosition(clampFloating({ x: e.clientX - start.dx, y: e.clientY - start.dy }, windowSize()));
    };
    const up = (e: PointerEvent) => {
      const start = drag.current;
      drag.current = null;
      window.removeEventListener('pointermove', move);
      window.removeEventListener('pointerup', up);
      if (start) store.getState().actions.updateFloatingLocomotive(floating.id, { position: clampFloating({ x: e.clientX - start.dx, y: e.clientY - start.dy }, windowSize()) });
    };
    window.addEventListener('pointermove', move);
    window.addEventListener('pointerup', up);
  };

  return (
    <div className="floating-loco-window" style={{ position: 'absolute', left: position.x, top: position.y, width: 300, pointerEvents: 'auto', zIndex: onTop ? 2 : 1 }}>
      <div className="floating-loco-window__header" onPointerDown={onHeaderDown}>
        <LocomotiveIcon size={14} />
        <span className="loco-card__name">{loco.name}</span>
        <button
          type="button"
          className="vli-icon-btn"
          aria-label={t('common.close')}
          title={t('common.close')}
          onClick={() => store.getState().actions.reattachLocomotive(floating.id)}
        >
          <CloseIcon size={14} />
        </button>
      </div>
      <LocoCard loco={loco} setSpeed={setSpeed} setStatus={setStatus} floating initiallyExpanded />
    </div>
  );
}
