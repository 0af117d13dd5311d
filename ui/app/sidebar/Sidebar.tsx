// The left sidebar: its sections can be reordered by their grip, opened, closed and hidden,
// and the whole sidebar folds to a bar of icons.
import {
  closestCenter,
  DndContext,
  DragOverlay,
  KeyboardSensor,
  PointerSensor,
  useSensor,
  useSensors,
  type DragEndEvent,
  type DragStartEvent,
} from '@dnd-kit/core';
import { SortableContext, sortableKeyboardCoordinates, useSortable, verticalListSortingStrategy } from '@dnd-kit/sortable';
import { CSS } from '@dnd-kit/utilities';
import { useCallback, useMemo, useRef, useState, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';

import {
  BaseboardIcon,
  BlockIcon,
  ChevronDownIcon,
  ChevronLeftIcon,
  ChevronRightIcon,
  CloseIcon,
  FlagIcon,
  GripVerticalIcon,
  LibraryIcon,
  LocomotiveIcon,
  PlusIcon,
  SensorIcon,
  SwitchIcon,
  TrainIcon,
  TreesIcon,
  type IconProps,
} from '../../kit/icons';
import {
  easeInOutQuart,
  hideCategory,
  loadSidebarCollapsed,
  loadSidebarItems,
  moveSection,
  revealCategory,
  saveSidebarCollapsed,
  saveSidebarItems,
  showAll,
  SIDEBAR_CATEGORIES,
  toggleSection,
  type SidebarCategory,
  type SidebarItem,
  type StationSummary,
} from './sidebarState';
import { StationDot } from '../status/StationStatus';

interface CategoryInfo {
  titleKey: string;
  Icon: (props: IconProps) => ReactNode;
  /** The creation tool the "+" button starts, and in which interaction mode it shows. */
  create?: { tool: string; mode: string };
}

export const CATEGORY_INFO: Record<SidebarCategory, CategoryInfo> = {
  locomotives: { titleKey: 'sidebar.locomotives', Icon: LocomotiveIcon, create: { tool: 'locomotive', mode: 'Edit' } },
  trains: { titleKey: 'sidebar.trains', Icon: TrainIcon },
  blocks: { titleKey: 'sidebar.blocks', Icon: BlockIcon, create: { tool: 'block', mode: 'Edit' } },
  switches: { titleKey: 'sidebar.switches', Icon: SwitchIcon },
  sensors: { titleKey: 'sidebar.sensors', Icon: SensorIcon, create: { tool: 'sensor', mode: 'Edit' } },
  library: { titleKey: 'sidebar.track_library', Icon: LibraryIcon },
  baseboard: { titleKey: 'sidebar.baseboard', Icon: BaseboardIcon },
  scenery: { titleKey: 'sidebar.scenery', Icon: TreesIcon },
  travelRequests: { titleKey: 'sidebar.travel_requests', Icon: FlagIcon, create: { tool: 'travelRequest', mode: 'Auto' } },
};

export interface SidebarState {
  items: SidebarItem[];
  collapsed: boolean;
  setItems(update: (items: SidebarItem[]) => SidebarItem[]): void;
  setCollapsed(collapsed: boolean): void;
  /** Lists and opens a section, unfolds the sidebar and scrolls the section to the top. */
  reveal(id: SidebarCategory): void;
}

const sectionElementId = (id: SidebarCategory) => `sidebar-section-${id}`;

/** The sidebar's list and folded state, kept in local storage. */
export function useSidebarState(): SidebarState {
  const [items, setItemsState] = useState<SidebarItem[]>(() => loadSidebarItems());
  const [collapsed, setCollapsedState] = useState(() => loadSidebarCollapsed());

  const setItems = useCallback((update: (items: SidebarItem[]) => SidebarItem[]) => {
    setItemsState((current) => {
      const next = update(current);
      if (next !== current) saveSidebarItems(next);
      return next;
    });
  }, []);
  const setCollapsed = useCallback((value: boolean) => {
    setCollapsedState(value);
    saveSidebarCollapsed(value);
  }, []);
  const reveal = useCallback(
    (id: SidebarCategory) => {
      setItems((current) => revealCategory(current, id));
      setCollapsed(false);
      let attempts = 0;
      const scroll = () => {
        const element = document.getElementById(sectionElementId(id));
        if (!element) {
          if (++attempts < 10) requestAnimationFrame(scroll);
          return;
        }
        scrollableAncestor(element)?.scrollTo({ top: offsetWithin(element), behavior: 'smooth' });
      };
      requestAnimationFrame(scroll);
    },
    [setItems, setCollapsed],
  );
  return useMemo(() => ({ items, collapsed, setItems, setCollapsed, reveal }), [items, collapsed, setItems, setCollapsed, reveal]);
}

function scrollableAncestor(element: HTMLElement): HTMLElement | null {
  for (let node = element.parentElement; node; node = node.parentElement) {
    const overflow = getComputedStyle(node).overflowY;
    if (overflow === 'auto' || overflow === 'scroll') return node;
  }
  return null;
}

function offsetWithin(element: HTMLElement): number {
  const parent = scrollableAncestor(element);
  if (!parent) return 0;
  return element.getBoundingClientRect().top - parent.getBoundingClientRect().top + parent.scrollTop;
}

/** An animated scroll over `duration` ms with the quartic ease-in-out. */
function animateScroll(area: HTMLElement, top: number, duration: number) {
  const start = area.scrollTop;
  const began = performance.now();
  const step = (now: number) => {
    const t = Math.min(1, (now - began) / duration);
    area.scrollTop = start + (top - start) * easeInOutQuart(t);
    if (t < 1) requestAnimationFrame(step);
  };
  requestAnimationFrame(step);
}

export interface SidebarProps {
  state: SidebarState;
  appMode: string;
  stations: StationSummary;
  onCreate: (tool: string) => void;
  /** The content of each section, from the lists that fill it. */
  renderSection?: (id: SidebarCategory) => ReactNode;
}

export function Sidebar({ state, appMode, stations, onCreate, renderSection }: SidebarProps) {
  const { t } = useTranslation();
  const { items, collapsed, setItems, setCollapsed } = state;
  const scrollArea = useRef<HTMLDivElement>(null);
  const [dragging, setDragging] = useState<SidebarCategory | null>(null);
  const sensors = useSensors(
    useSensor(PointerSensor, { activationConstraint: { distance: 5 } }),
    useSensor(KeyboardSensor, { coordinateGetter: sortableKeyboardCoordinates }),
  );

  const onDragStart = (event: DragStartEvent) => setDragging(event.active.id as SidebarCategory);
  const onDragEnd = (event: DragEndEvent) => {
    setDragging(null);
    const over = (event.over?.id as SidebarCategory | undefined) ?? null;
    setItems((current) => moveSection(current, event.active.id as SidebarCategory, over));
  };

  const openFromBar = (id: SidebarCategory) => {
    setItems((current) => revealCategory(current, id));
    setCollapsed(false);
    setTimeout(() => {
      const area = scrollArea.current;
      const wrapper = document.getElementById(sectionElementId(id));
      if (!area || !wrapper) return;
      const top = wrapper.getBoundingClientRect().top - area.getBoundingClientRect().top + area.scrollTop - 16;
      animateScroll(area, Math.max(0, top), 800);
    }, 350);
  };

  return (
    <aside className="sidebar unified-sidebar" style={{ width: collapsed ? 60 : 320 }} data-collapsed={collapsed || undefined}>
      <div className="sidebar-header">
        {collapsed ? (
          <button type="button" className="vli-icon-btn" aria-label={t('common.expand')} title={t('common.expand')} onClick={() => setCollapsed(false)}>
            <ChevronRightIcon size={16} />
          </button>
        ) : (
          <>
            <img className="sidebar-logo" src="/logo-circle.png" alt="" width={28} height={28} />
            <span className="app-name">Velmora</span>
            <StationDot
              status={stations}
              label={stations === 'simulated' ? t('overview.stations_simulated_tooltip') : t('overview.stations_summary_tooltip', { status: t(`common.${stations}`) })}
            />
            <button type="button" className="vli-icon-btn" aria-label={t('common.collapse')} title={t('common.collapse')} onClick={() => setCollapsed(true)}>
              <ChevronLeftIcon size={16} />
            </button>
          </>
        )}
      </div>
      <div className="sidebar-scroll" ref={scrollArea}>
        {collapsed ? (
          items.map(({ id }) => {
            const { Icon, titleKey } = CATEGORY_INFO[id];
            return (
              <button key={id} type="button" className="sidebar-bar-icon vli-icon-btn" aria-label={t(titleKey)} title={t(titleKey)} onClick={() => openFromBar(id)}>
                <Icon size={18} />
              </button>
            );
          })
        ) : (
          <DndContext sensors={sensors} collisionDetection={closestCenter} onDragStart={onDragStart} onDragEnd={onDragEnd} onDragCancel={() => setDragging(null)}>
            <SortableContext items={items.map((item) => item.id)} strategy={verticalListSortingStrategy}>
              {items.map((item) => (
                <SortableSection
                  key={item.id}
                  item={item}
                  appMode={appMode}
                  onToggle={() => setItems((current) => toggleSection(current, item.id))}
                  onHide={() => setItems((current) => hideCategory(current, item.id))}
                  onCreate={onCreate}
                >
                  {renderSection?.(item.id)}
                </SortableSection>
              ))}
            </SortableContext>
            <DragOverlay>
              {dragging ? (
                <div className="sidebar-section-overlay">
                  <SectionHeader id={dragging} isExpanded={false} appMode={appMode} />
                </div>
              ) : null}
            </DragOverlay>
          </DndContext>
        )}
      </div>
      {!collapsed && items.length < SIDEBAR_CATEGORIES.length ? (
        <div className="sidebar-footer">
          <button type="button" className="vli-btn vli-btn--block" onClick={() => setItems(showAll)}>
            {t('common.show_all')}
          </button>
        </div>
      ) : null}
    </aside>
  );
}

interface SectionProps {
  item: SidebarItem;
  appMode: string;
  onToggle: () => void;
  onHide: () => void;
  onCreate: (tool: string) => void;
  children?: ReactNode;
}

function SortableSection({ item, appMode, onToggle, onHide, onCreate, children }: SectionProps) {
  const { attributes, listeners, setNodeRef, setActivatorNodeRef, transform, transition, isDragging } = useSortable({ id: item.id });
  return (
    <div
      ref={setNodeRef}
      id={sectionElementId(item.id)}
      className="sidebar-section"
      data-category={item.id}
      style={{ transform: CSS.Transform.toString(transform), transition, opacity: isDragging ? 0.4 : 1 }}
    >
      <SectionHeader
        id={item.id}
        isExpanded={item.isExpanded}
        appMode={appMode}
        onToggle={onToggle}
        onHide={onHide}
        onCreate={onCreate}
        grip={
          <button type="button" className="sidebar-grip" ref={setActivatorNodeRef} {...attributes} {...listeners}>
            <GripVerticalIcon />
          </button>
        }
      />
      {item.isExpanded ? <div className="sidebar-section__body">{children}</div> : null}
    </div>
  );
}

function SectionHeader({
  id,
  isExpanded,
  appMode,
  onToggle,
  onHide,
  onCreate,
  grip,
}: {
  id: SidebarCategory;
  isExpanded: boolean;
  appMode: string;
  onToggle?: () => void;
  onHide?: () => void;
  onCreate?: (tool: string) => void;
  grip?: ReactNode;
}) {
  const { t } = useTranslation();
  const { Icon, titleKey, create } = CATEGORY_INFO[id];
  const title = t(titleKey);
  return (
    <div className="sidebar-section__header" data-category={id}>
      {grip ?? (
        <span className="sidebar-grip">
          <GripVerticalIcon />
        </span>
      )}
      <button type="button" className="sidebar-section__title" aria-expanded={isExpanded} data-assist={`section-${id}`} onClick={onToggle}>
        <span className="sidebar-section__icon">
          <Icon size={16} />
        </span>
        <span>{title}</span>
      </button>
      {create && appMode === create.mode && onCreate ? (
        <button type="button" className="vli-icon-btn" aria-label={`${t('common.add')} ${title}`} title={t('common.add')} data-assist={`add-${id}`} onClick={() => onCreate(create.tool)}>
          <PlusIcon />
        </button>
      ) : null}
      <button type="button" className="vli-icon-btn sidebar-section__chevron" aria-label={isExpanded ? t('common.collapse') : t('common.expand')} onClick={onToggle}>
        {isExpanded ? <ChevronDownIcon /> : <ChevronRightIcon />}
      </button>
      {onHide ? (
        <button type="button" className="vli-icon-btn sidebar-section__hide" aria-label={t('common.hide_category')} title={t('common.hide_category')} onClick={onHide}>
          <CloseIcon />
        </button>
      ) : null}
    </div>
  );
}
